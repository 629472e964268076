#pragma once
// The audible alerts and the watch for a silent head: the beep timer's step
// (beeper cycle, then the no-data check) and the sound timer's step.

#include "StatusDisplay.h"

class Beeper;
class SoundPlayer;

// Every 700 ms: phases 0 and 1 of each three beep when "Beeper" is ticked
// (2000 Hz for 250 ms at level 1, 500 Hz for 450 ms at level 2), phase 2
// rests; then, more than 480 poll ticks after the last good record, the
// conditions become unknown and "No Msg's" is shown.
void BeepTick(StatusDisplay& display, Beeper& beeper);

// Every 1400 ms: "notify.WAV" at level 1, "wet.WAV" at level 2, when "Sound"
// is ticked.
void SoundTick(const StatusDisplay& display, SoundPlayer& player);
