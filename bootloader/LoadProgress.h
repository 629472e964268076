#pragma once
// How far a firmware download has come, kept by the program that runs it.

#include <cstdint>

struct LoadProgress {
    // The file's line count less 1; LinesRemaining counts down by one for each
    // non-empty line dealt with, so while a line is sent it holds the number
    // of lines after it.
    int16_t LinesRemaining = 0;
    int16_t TotalLines = 0;
    // Set by the caller to stop the download at its next abort point.
    bool AbortLoad = false;
};
