#pragma once
// For tests that drive the real timers and link through Qt's event loop.

#include <functional>

// Runs the event loop until cond holds; false when ms milliseconds pass first.
bool RunEventsUntil(const std::function<bool()>& cond, int ms = 5000);
