/*
 * Spins the Qt event loop until a condition holds or the time budget runs out.
 */
#include "RunEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>

bool RunEventsUntil(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > ms)
            return false;
        // Blocks for at most 5 ms waiting for events, so the condition and the clock are checked
        // often.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}
