#pragma once
// Waiting: pumping the UI thread's messages, sleeping without pumping, and
// deadlines on the monotonic clock. Tests install a pump whose time they steer.

#include <chrono>

class Pump {
public:
    using Time = std::chrono::steady_clock::time_point;

    virtual ~Pump() = default;
    // Runs the events that are waiting (timers, window events, D-Bus calls).
    virtual void pump();
    // Blocks the thread for ms milliseconds; no event runs meanwhile.
    virtual void sleep(int ms);
    // The monotonic clock that deadlines are measured on.
    virtual Time now() const;

    static Pump& current();
    // Installs a pump for the whole process; nullptr restores the real one.
    static void install(Pump* pump);
};

// A point in monotonic time, some milliseconds from when it was made.
class Deadline {
public:
    explicit Deadline(int ms);
    bool passed() const;

private:
    Pump::Time at;
};
