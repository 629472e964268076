#pragma once
// A speaker and a sound card that only record what they were asked to play.

#include "Beeper.h"
#include "SoundPlayer.h"

#include <QStringList>

#include <utility>
#include <vector>

class RecordingBeeper : public Beeper {
public:
    RecordingBeeper();
    ~RecordingBeeper() override;
    void beep(int frequencyHz, int durationMs) override { tones.emplace_back(frequencyHz, durationMs); }

    std::vector<std::pair<int, int>> tones;  // frequency, length
};

class RecordingSoundPlayer : public SoundPlayer {
public:
    RecordingSoundPlayer();
    ~RecordingSoundPlayer() override;
    void open() override { calls << "Open"; }
    void close() override { calls << "Close"; }
    void play(const QString& fileName) override { played << fileName; }

    QStringList calls;
    QStringList played;
};
