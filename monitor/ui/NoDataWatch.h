#pragma once
// The main window's tick: counts the poll ticks, drives the data indicator,
// notices that the head has gone silent, abandons a running calibration and
// opens the link anew while no data comes.

#include <cstdint>

struct NoDataWatch {
    // No good data record yet since the window's load: the watch stays off.
    bool Starting = true;
    // No good data record for more than 480 ticks, once Starting is over.
    bool NoData = false;
    // TickCount of the last tick with data, or of the last reopen check.
    int32_t LastOpenTick = 0;
};

// What the data indicator shaMsg shows after a tick.
enum class MsgIndicator { Unchanged, Green, Red, Background };

// One tick of the watch, on the shared state; the window paints the result.
MsgIndicator TickNoDataWatch(NoDataWatch& watch);
