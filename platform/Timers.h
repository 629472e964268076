#pragma once
// Periodic timers that belong to no window, delivered on the UI thread only
// while it dispatches events. Tests install timers that fail to be created.

#include <functional>

class Timers {
public:
    virtual ~Timers() = default;
    // Creates a periodic timer; returns its id, or 0 when it cannot be created.
    virtual int SetTimer(int periodMs, std::function<void()> callback);
    virtual void KillTimer(int id);

    static Timers& current();
    // Installs timers for the whole process; nullptr restores the real ones.
    static void install(Timers* timers);
};
