#pragma once
// The speaker tone of the alerts and acknowledgements. A beep blocks the
// calling thread for the tone's length and runs no events meanwhile; the tone
// itself is played by the sound system's own thread. Where no audio output
// exists the beeps are silent. Tests install a beeper that records the tones.

class Beeper {
public:
    virtual ~Beeper() = default;
    // Sounds frequencyHz for durationMs and returns when the tone has ended.
    virtual void beep(int frequencyHz, int durationMs);

    static Beeper& current();
    // Installs a beeper for the whole process; nullptr restores the real one.
    static void install(Beeper* beeper);
};
