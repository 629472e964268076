// Writes the two alert sounds of the monitor as WAV files (16-bit PCM, mono):
// "notify.WAV", a bright rising two-note chime for an ordinary alert, and
// "wet.WAV", a low falling warble for wet, rain and snow. Both are well under
// the sound timer's 1.4 s, so one never runs into the next.
//
// Usage: MakeAlertSounds <output folder>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 22050;

struct Note {
    double frequencyHz;
    int durationMs;
};

// Each note is a sine with its octave mixed in and a short attack and decay.
std::vector<int16_t> render(const std::vector<Note>& notes)
{
    std::vector<int16_t> samples;
    for (const Note& note : notes) {
        const int frames = SampleRate * note.durationMs / 1000;
        const int attack = SampleRate / 200;
        for (int i = 0; i < frames; ++i) {
            const double t = double(i) / SampleRate;
            const double envelope =
                std::min(1.0, double(i) / attack) * std::exp(-3.0 * i / frames) * std::min(1.0, double(frames - i) / attack);
            const double wave = 0.8 * std::sin(2 * std::numbers::pi * note.frequencyHz * t) +
                                0.2 * std::sin(4 * std::numbers::pi * note.frequencyHz * t);
            samples.push_back(static_cast<int16_t>(24000 * envelope * wave));
        }
    }
    return samples;
}

void put32(std::ofstream& out, uint32_t v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}

void put16(std::ofstream& out, uint16_t v)
{
    const char b[2] = {char(v), char(v >> 8)};
    out.write(b, 2);
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);               // PCM
    put16(out, 1);               // mono
    put32(out, SampleRate);
    put32(out, SampleRate * 2);  // bytes per second
    put16(out, 2);               // bytes per frame
    put16(out, 16);              // bits per sample
    out.write("data", 4);
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = writeWav(folder + "/notify.WAV", render({{880, 180}, {1320, 320}})) &&
                    writeWav(folder + "/wet.WAV", render({{523, 150}, {392, 150}, {523, 150}, {330, 350}}));
    if (!ok)
        std::fprintf(stderr, "%s: cannot write the sounds into %s\n", argv[0], folder.c_str());
    return ok ? 0 : 1;
}
