/*
 * Plays alerts through one player for the whole process: current() gives the installed player or
 * else the built-in one. The built-in player keeps one QSoundEffect per file name in a map and
 * reuses it for each later play.
 */
#include "SoundPlayer.h"

#include "AudioOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>
#include <QtDebug>

#include <map>
#include <memory>

namespace {

SoundPlayer realPlayer;
SoundPlayer* installed = nullptr;

// The real player's sounds, loaded on first use and kept until close.
std::map<QString, std::unique_ptr<QSoundEffect>> effects;

} // namespace

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::open()
{
    DefaultAudioOutput();
}

void SoundPlayer::close()
{
    effects.clear();
}

void SoundPlayer::play(const QString& fileName)
{
    const QAudioDevice device = DefaultAudioOutput();
    // With no output device nothing is created or cached, so the next call tries again.
    if (device.isNull())
        return;
    // operator[] adds an empty entry on first use, so the missing-file message is logged only once
    // per name. Each effect keeps the device it was made on until close() clears the map.
    std::unique_ptr<QSoundEffect>& effect = effects[fileName];
    if (!effect) {
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
        if (!QFileInfo::exists(path))
            qInfo("Sound file %s is missing: that alert is silent.", qUtf8Printable(path));
        effect = std::make_unique<QSoundEffect>(device);
        effect->setSource(QUrl::fromLocalFile(path));
    }
    effect->play();
}

SoundPlayer& SoundPlayer::current()
{
    return installed ? *installed : realPlayer;
}

void SoundPlayer::install(SoundPlayer* player)
{
    installed = player;
}
