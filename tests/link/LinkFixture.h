#pragma once
// What the link's tests share: a fresh monitor state with a fake window, the
// real logs in the test's temporary home, and a way to read the debug lines
// written since the last look. LinkFixture adds a fake clock and pump, so
// that the link's waits take no time.

#include "Fakes.h"

#include <QStringList>

#include <gtest/gtest.h>

// The debug log, read from where the last look ended.
class DebugLogWatch {
public:
    // The lines written since the last call, as "tag text".
    QStringList newLines();

private:
    int seen = 0;
};

// A fresh monitor state with its logs open and a fake main window.
class LinkTestBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QStringList newLogLines() { return log.newLines(); }

    FakeWindow window;
    EndProgramRecorder endProgram;
    DebugLogWatch log;
};

class LinkFixture : public LinkTestBase {
protected:
    void SetUp() override;
    // Milliseconds of monotonic time passed since the fixture started.
    long long elapsedMs() const;

    FakeClock clock;
    FakePump pump;

private:
    Pump::Time start{};
};
