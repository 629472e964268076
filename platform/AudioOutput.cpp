/*
 * Returns the default audio output; a static flag tracking the last result logs each new absence
 * only once.
 */
#include "AudioOutput.h"

#include <QMediaDevices>
#include <QtDebug>

QAudioDevice DefaultAudioOutput()
{
    static bool reportedMissing = false;
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() && !reportedMissing)
        qInfo("No audio output device: alert tones and sounds are silent.");
    reportedMissing = device.isNull();
    return device;
}
