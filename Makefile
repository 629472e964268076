# The two commands of the README: `make test` and `make run`.
BUILD ?= build

.PHONY: test run deps build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null
	@cmake --build $(BUILD)

test: build
	@scripts/run-tests.sh $(BUILD)

run: build
	@scripts/run-monitor.sh $(BUILD)
