#pragma once

#include <functional>

// Runs onSignal on the UI thread, from its event loop, when the process gets
// SIGTERM or SIGINT.
void WatchTerminationSignals(std::function<void()> onSignal);
