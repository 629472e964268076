/*
 * Sets up the link tests' shared state: a fresh monitor state with its logs open, the debug log
 * read past a start line, and a fake-time starting point for elapsedMs.
 */
#include "LinkFixture.h"

#include "Logging.h"
#include "MonitorState.h"

QStringList DebugLogWatch::newLines()
{
    const QStringList lines = ReadLines(State.Log.DebugLogName);
    QStringList fresh;
    for (int i = seen; i < lines.size(); ++i)
        fresh << lines[i].mid(23);
    seen = static_cast<int>(lines.size());
    return fresh;
}

void LinkTestBase::SetUp()
{
    FreshState(&window);
    window.EnsureLoaded();
    OpenLogs();
    DebugLog("T", "test start");
    log.newLines();
}

void LinkTestBase::TearDown()
{
    State.Files.LongTermLog.close();
}

void LinkFixture::SetUp()
{
    LinkTestBase::SetUp();
    start = pump.now();
}

long long LinkFixture::elapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(pump.now() - start).count();
}
