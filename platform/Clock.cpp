/*
 * Serves local time through a replaceable clock; current() returns an installed one, else the
 * system clock.
 */
#include "Clock.h"

namespace {
Clock systemClock;
Clock* installed = nullptr;
} // namespace

QDateTime Clock::localNow() const
{
    return QDateTime::currentDateTime();
}

Clock& Clock::current()
{
    return installed ? *installed : systemClock;
}

void Clock::install(Clock* clock)
{
    installed = clock;
}
