// The real speaker and sound player on a machine without an audio output
// (a build server, a headless observatory PC): nothing waits for a sound that
// cannot play, and the silence is said once, not at every alert.

#include "Beeper.h"
#include "QtPrinters.h"
#include "SoundPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>

namespace {

QStringList said;

void keep(QtMsgType, const QMessageLogContext&, const QString& text)
{
    said << text;
}

TEST(AudioWithoutDevice, BeepsReturnAtOnceAndAMissingSoundIsSaidOnceWithoutWaiting)
{
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has an audio output";
    said.clear();
    const QtMessageHandler before = qInstallMessageHandler(keep);
    const auto start = std::chrono::steady_clock::now();
    SoundPlayer& player = SoundPlayer::current();
    player.open();
    for (int alert = 0; alert < 3; ++alert) {
        Beeper::current().beep(2000, 3000);
        player.play("missing.WAV");
    }
    player.close();
    const auto took = std::chrono::steady_clock::now() - start;
    qInstallMessageHandler(before);

    EXPECT_LT(took, std::chrono::milliseconds(3000)) << "one tone alone lasts 3 s";
    EXPECT_EQ(said, QStringList{"No audio output device: alert tones and sounds are silent."});
}

} // namespace
