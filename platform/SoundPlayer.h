#pragma once
// The alert sounds: WAV files that lie beside the program, played without
// waiting for them. Where no audio output exists nothing is played. Tests
// install a player that records what it was asked to play.

#include <QString>

class SoundPlayer {
public:
    virtual ~SoundPlayer();
    // Readies the sound device; called when the main window loads.
    virtual void open();
    // Releases it; called when the main window unloads.
    virtual void close();
    // Starts playing the named file (a bare name, looked for beside the
    // program) and returns at once.
    virtual void play(const QString& fileName);

    static SoundPlayer& current();
    // Installs a player for the whole process; nullptr restores the real one.
    static void install(SoundPlayer* player);
};
