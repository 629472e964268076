#include "Beeper.h"

#include "AudioOutput.h"

#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

Beeper realBeeper;
Beeper* installed = nullptr;

// A sine tone in the device's format, with 5 ms ramps so that it starts and
// stops without a click.
QByteArray makeTone(const QAudioFormat& format, int frequencyHz, int durationMs)
{
    const int rate = format.sampleRate();
    const int channels = format.channelCount();
    const int frames = static_cast<int>(static_cast<qint64>(rate) * durationMs / 1000);
    const int ramp = std::max(1, rate / 200);
    QByteArray data(static_cast<qsizetype>(frames) * format.bytesPerFrame(), Qt::Uninitialized);
    char* out = data.data();
    for (int i = 0; i < frames; ++i) {
        const double envelope = std::min({1.0, double(i) / ramp, double(frames - 1 - i) / ramp});
        const double x = 0.5 * envelope * std::sin(2 * std::numbers::pi * frequencyHz * i / rate);
        for (int c = 0; c < channels; ++c) {
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8:
                *reinterpret_cast<quint8*>(out) = static_cast<quint8>(128 + x * 127);
                break;
            case QAudioFormat::Int16:
                *reinterpret_cast<qint16*>(out) = static_cast<qint16>(x * 32767);
                break;
            case QAudioFormat::Int32:
                *reinterpret_cast<qint32*>(out) = static_cast<qint32>(x * 2147483647.0);
                break;
            default:
                *reinterpret_cast<float*>(out) = static_cast<float>(x);
                break;
            }
            out += format.bytesPerSample();
        }
    }
    return data;
}

QAudioFormat toneFormat(const QAudioDevice& device)
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return device.isFormatSupported(format) ? format : device.preferredFormat();
}

// Plays the samples on the calling thread's own event loop and returns when
// the sink has run dry, or at the latest a second after the tone's length.
void playOnThisThread(const QAudioDevice& device, const QAudioFormat& format, QByteArray samples, int durationMs)
{
    QBuffer buffer(&samples);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(device, format);
    QEventLoop loop;
    QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            loop.quit();
    });
    QTimer::singleShot(durationMs + 1000, &loop, &QEventLoop::quit);
    sink.start(&buffer);
    if (sink.state() != QAudio::StoppedState)
        loop.exec();
    sink.stop();
}

} // namespace

void Beeper::beep(int frequencyHz, int durationMs)
{
    const QAudioDevice device = DefaultAudioOutput();
    if (device.isNull() || durationMs <= 0)
        return;
    const QAudioFormat format = toneFormat(device);
    QByteArray samples = makeTone(format, frequencyHz, durationMs);
    // The tone plays on a thread of its own while this one waits without
    // running any event, as a speaker beep holds the program.
    std::unique_ptr<QThread> audio(QThread::create(
        [&] { playOnThisThread(device, format, std::move(samples), durationMs); }));
    audio->start();
    audio->wait();
}

Beeper& Beeper::current()
{
    return installed ? *installed : realBeeper;
}

void Beeper::install(Beeper* beeper)
{
    installed = beeper;
}
