#pragma once
// The main window's three heights, given in twips (1/1440 inch).

#include <cstdint>

// The window's width, the same in every size.
constexpr int WindowWidthTwips = 8400;

// 13425 twips for size 2 (largest), 7890 for size 1 (normal), 4320 for any other value.
int WindowHeightTwips(int16_t windowsize);
