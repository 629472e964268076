/*
 * Each recording fake installs itself as the process-wide beeper or sound player while it lives,
 * and uninstalls itself when destroyed.
 */
#include "AudioFakes.h"

RecordingBeeper::RecordingBeeper()
{
    Beeper::install(this);
}

RecordingBeeper::~RecordingBeeper()
{
    Beeper::install(nullptr);
}

RecordingSoundPlayer::RecordingSoundPlayer()
{
    SoundPlayer::install(this);
}

RecordingSoundPlayer::~RecordingSoundPlayer()
{
    SoundPlayer::install(nullptr);
}
