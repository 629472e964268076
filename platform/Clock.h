#pragma once
// The local wall clock, for time stamps and dates. Tests install their own.

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime localNow() const;

    static Clock& current();
    // Installs a clock for the whole process; nullptr restores the system clock.
    static void install(Clock* clock);
};
