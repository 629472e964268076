/*
 * Hands out one pump for the whole process: current() gives the installed pump or else a built-in
 * one. Deadlines read the current pump's clock both when they are made and each time they are
 * checked.
 */
#include "Pump.h"

#include <QCoreApplication>

#include <thread>

namespace {
Pump realPump;
Pump* installed = nullptr;
} // namespace

void Pump::pump()
{
    QCoreApplication::processEvents();
}

void Pump::sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Pump::Time Pump::now() const
{
    return std::chrono::steady_clock::now();
}

Pump& Pump::current()
{
    return installed ? *installed : realPump;
}

void Pump::install(Pump* pump)
{
    installed = pump;
}

Deadline::Deadline(int ms)
    : at(Pump::current().now() + std::chrono::milliseconds(ms))
{
}

bool Deadline::passed() const
{
    // The pump is looked up again here, so a pump installed after construction decides when the
    // deadline has passed.
    return Pump::current().now() >= at;
}
