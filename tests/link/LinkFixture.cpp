#include "LinkFixture.h"

#include "Logging.h"
#include "MonitorState.h"

void LinkFixture::SetUp()
{
    FreshState(&window);
    window.EnsureLoaded();
    OpenLogs();
    DebugLog("T", "test start");
    seen = 0;
    newLogLines();
    start = pump.now();
}

void LinkFixture::TearDown()
{
    State.Files.LongTermLog.close();
}

QStringList LinkFixture::newLogLines()
{
    const QStringList lines = ReadLines(State.Log.DebugLogName);
    QStringList fresh;
    for (int i = seen; i < lines.size(); ++i)
        fresh << lines[i].mid(23);
    seen = static_cast<int>(lines.size());
    return fresh;
}

long long LinkFixture::elapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(pump.now() - start).count();
}
