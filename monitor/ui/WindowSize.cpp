/*
 * Maps the window-size setting to the window's height in twips.
 */
#include "WindowSize.h"

int WindowHeightTwips(int16_t windowsize)
{
    switch (windowsize) {
    case 2:
        return 13425;
    case 1:
        return 7890;
    default:
        return 4320;
    }
}
