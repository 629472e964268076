/*
 * Runs periodic callbacks on precise QTimers held in a map under ids counted up from 1; erasing an
 * entry destroys its timer, which stops it.
 */
#include "Timers.h"

#include <QTimer>

#include <map>
#include <memory>

namespace {
Timers realTimers;
Timers* installed = nullptr;
std::map<int, std::unique_ptr<QTimer>> running;
int lastId = 0;
} // namespace

int Timers::SetTimer(int periodMs, std::function<void()> callback)
{
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, std::move(callback));
    timer->start(periodMs);
    // A timer that did not start is destroyed here and reported as 0, which is never a real id.
    if (!timer->isActive())
        return 0;
    const int id = ++lastId;
    running.emplace(id, std::move(timer));
    return id;
}

void Timers::KillTimer(int id)
{
    // An id that is unknown or 0 changes nothing.
    running.erase(id);
}

Timers& Timers::current()
{
    return installed ? *installed : realTimers;
}

void Timers::install(Timers* timers)
{
    installed = timers;
}
