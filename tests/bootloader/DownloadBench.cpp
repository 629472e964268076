// download_bench: times a fast-mode download of a firmware file against the
// head simulator in this process, for the figures a person compares with the
// wire time at 38400 baud.
//
//   download_bench FILE
//
// It prints the outcome, the lines sent, the wall time and the CPU time of the
// downloading thread alone (the simulator runs on a thread of its own).

#include "BootLoaderDialogue.h"
#include "HeadSim.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: download_bench FILE\n");
        return 2;
    }
    // The simulator's port link goes into a folder of our own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QDir(config.path()).absolutePath().toLocal8Bit());
    QCoreApplication app(argc, argv);

    headsim::HeadSim head(9);
    std::string error;
    if (!head.start(&error)) {
        std::fprintf(stderr, "download_bench: %s\n", error.c_str());
        return 1;
    }
    SerialControl control(MakeSerialDevice());
    BootLoaderJob job;
    job.portNumber = 9;
    job.mode = EntryMode::Fast;
    job.path = QString::fromLocal8Bit(argv[1]);
    QFile file;
    LoadProgress progress;
    BootLoaderReactions quiet;

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    const BootLoaderOutcome outcome = BootLoaderDialogue(control, job, file, progress, quiet);
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    file.close();
    [[maybe_unused]] const int closed = control.close();

    int records = 0;
    for (const headsim::Received& r : head.observed().received)
        records += r.kind == headsim::Received::Kind::Record;
    // The pauses of the reset and the attention (3 x 500 ms) are in the wall time.
    std::printf("outcome %d, lines %d, wall %.3f s, thread cpu %.3f s, cpu per line %.1f us\n",
                int(outcome.kind), records, wall, cpu, records ? cpu / records * 1e6 : 0.0);
    return outcome.kind == BootLoaderOutcome::Kind::Success ? 0 : 1;
}
