// demo_log: writes a recorded debug log of a made-up night, for the monitor's
// replay in the demo folder:
//
//   demo_log FILE [RECORDS]
//
// The night starts clear and calm, clouds come up with wind, a shower wets the
// head and asks for the roof to be closed, and it clears again. Each data
// record is replayed 1.6 s after the one before, so the default 4500 records
// last two hours.

#include "HeadMessages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace headsim;

namespace {

double tenths(double v)
{
    return std::round(v * 10) / 10;
}

// A message line as the monitor's debug log holds it: "~" in column 27.
void writeLine(std::FILE* out, int second, const std::string& message)
{
    std::fprintf(out, "2024-01-05 %02d:%02d:%02d.00 M  ~%s~\r\n", 20 + second / 3600, second / 60 % 60,
                 second % 60, message.c_str());
}

std::string record(int i, int total)
{
    const double night = static_cast<double>(i) / total;  // 0 to 1
    const double cloud = std::sin(night * 3.14159);       // up, then down again
    const double sky = -26.0 + 24.0 * cloud + std::sin(i / 20.0);
    const double wind = 4.0 + 30.0 * cloud * cloud + 2.0 * std::sin(i / 7.0);
    const bool raining = night > 0.45 && night < 0.55;
    const bool wet = night > 0.42 && night < 0.65;

    DataRecord r(44);
    r.set(DField::SKY, tenths(sky))
        .set(DField::AMB, tenths(11.0 - 3.0 * night))
        .set(DField::CASE, tenths(13.0 - 3.0 * night))
        .set(DField::WIND, tenths(wind))
        .set(DField::HUM, std::round(55 + 35 * cloud))
        .set(DField::DEW, tenths(2.0 + 4.0 * cloud))
        .set(DField::C, sky < -13.5 ? 1 : sky < -2.2 ? 2 : 3)
        .set(DField::W, wind < 10 ? 1 : wind < 30 ? 2 : 3)
        .set(DField::R, raining ? 3 : wet ? 2 : 1)
        .set(DField::D, 1)
        .set(DField::ADAY, 3)
        .set(DField::w, wet ? (raining ? "W" : "w") : "N")
        .set(DField::r, raining ? "R" : "N")
        .set(DField::c, raining && i % 50 == 0 ? 1 : 0);
    return r.text();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: demo_log FILE [RECORDS]\n");
        return 2;
    }
    const int total = argc == 3 ? std::atoi(argv[2]) : 4500;
    if (total < 1) {
        std::fprintf(stderr, "demo_log: the number of records must be at least 1\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    writeLine(out, 0, IdentityMessage(44).text());
    for (int i = 0; i < total; ++i)
        writeLine(out, i * 8 / 5, record(i, total));
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
