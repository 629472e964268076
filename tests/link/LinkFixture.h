#pragma once
// What the link's tests share: a fresh monitor state with a fake window,
// clock and pump, the real logs in the test's temporary home, and a way to
// read the debug lines written since the last look.

#include "Fakes.h"

#include <QStringList>

#include <gtest/gtest.h>

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The debug-log lines written since the last call, as "tag text".
    QStringList newLogLines();
    // Milliseconds of monotonic time passed since the fixture started.
    long long elapsedMs() const;

    FakeClock clock;
    FakePump pump;
    FakeWindow window;
    EndProgramRecorder endProgram;

private:
    int seen = 0;
    Pump::Time start{};
};
