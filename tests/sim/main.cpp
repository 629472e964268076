// head_sim: plays a sensor head on a pseudo-terminal linked as COM<n>, for
// trying the monitor by hand and for the demo.
//
//   head_sim --port N [--rate SECONDS] [--firmware V]
//
// It sends its identity message "T" after the first request (and again for
// every "c" command), then a data record "D" every SECONDS, prints what the
// monitor sends it, and runs until it is killed.

#include "HeadMessages.h"
#include "HeadSim.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace headsim;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

// A clear, calm, dry night whose readings drift slowly, so that a person
// watching the monitor sees the values move.
std::string Reading(int firmware, int count)
{
    const double phase = count / 60.0;
    DataRecord record(firmware);
    record.set(DField::SKY, std::round((-24.0 + 3.0 * std::sin(phase)) * 10) / 10)
        .set(DField::AMB, std::round((12.0 + std::cos(phase)) * 10) / 10)
        .set(DField::WIND, std::round((5.0 + 2.0 * std::sin(phase * 3)) * 10) / 10)
        .set(DField::HUM, std::round(45 + 5 * std::cos(phase * 2)));
    return record.text();
}

int usage()
{
    std::fprintf(stderr, "usage: head_sim --port N [--rate SECONDS] [--firmware V]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    int port = 0;
    double rate = 1.0;
    int firmware = 44;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        if (arg == "--port")
            port = std::atoi(value);
        else if (arg == "--rate")
            rate = std::atof(value);
        else if (arg == "--firmware")
            firmware = std::atoi(value);
        else
            return usage();
    }
    if (port < 1 || port > 99 || !(rate > 0) || firmware < 0)
        return usage();

    HeadSim sim(port);
    std::string error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "head_sim: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("head_sim: COM%d is %s (link %s), firmware %d, a record every %g s\n", port,
                sim.slavePath().c_str(), sim.linkPath().c_str(), firmware, rate);
    std::fflush(stdout);

    const std::string identity = IdentityMessage(firmware).text();
    sim.setAutoReply("c", identity);
    bool streaming = false;
    int records = 0;
    while (!stopRequested) {
        sim.waitUntil([](const Observed& o) { return !o.received.empty(); }, Millis(100));
        const Observed seen = sim.forget();
        for (const Received& r : seen.received) {
            if (r.kind == Received::Kind::Frame)
                std::printf("head_sim: command \"%s\"%s at %d baud\n", r.text.c_str(),
                            r.crcOk ? "" : " with a bad CRC", r.baud);
            else if (r.kind == Received::Kind::Reset)
                std::printf("head_sim: reset pulse at %d baud\n", r.baud);
        }
        std::fflush(stdout);
        if (!streaming && seen.requests > 0) {
            sim.queueMessage(identity);
            sim.startStream(std::chrono::duration_cast<Millis>(std::chrono::duration<double>(rate)),
                            [firmware, &records] { return Reading(firmware, ++records); });
            streaming = true;
        }
    }
    sim.stop();
    return 0;
}
