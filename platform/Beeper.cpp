#include "Beeper.h"

#include "AudioOutput.h"

#include <QAudioSink>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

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

} // namespace

void Beeper::beep(int frequencyHz, int durationMs)
{
    const QAudioDevice device = DefaultAudioOutput();
    if (device.isNull() || durationMs <= 0)
        return;
    const QAudioFormat format = toneFormat(device);
    // A device that offers no usable format gets no tone: the samples could
    // not be laid out in it.
    if (!format.isValid())
        return;
    const QByteArray samples = makeTone(format, frequencyHz, durationMs);

    // The whole tone goes into the sink's buffer and the sound system plays it
    // on its own thread, while this thread waits without running any event
    // until the tone has been played (a first stream may start late; the wait
    // ends half a second after the tone's length at the latest).
    QAudioSink sink(device, format);
    sink.setBufferSize(samples.size());
    QIODevice* out = sink.start();
    if (!out)
        return;
    // The count of played time may fall a few microseconds short of the tone.
    const qint64 toneUs = qint64(durationMs) * 1000 - 1000;
    const auto latest = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs + 500);
    qint64 written = 0;
    while (std::chrono::steady_clock::now() < latest) {
        if (written < samples.size()) {
            const qint64 n = out->write(samples.constData() + written, samples.size() - written);
            if (n > 0)
                written += n;
        }
        if (written == samples.size() && sink.processedUSecs() >= toneUs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sink.stop();
}

Beeper& Beeper::current()
{
    return installed ? *installed : realBeeper;
}

void Beeper::install(Beeper* beeper)
{
    installed = beeper;
}
