#pragma once
// The default audio output that the beeper and the sound player use.

#include <QAudioDevice>

// The default output device, or a null device when there is none; the first
// time it is missing (and again after it came back and went) one line says so.
QAudioDevice DefaultAudioOutput();
