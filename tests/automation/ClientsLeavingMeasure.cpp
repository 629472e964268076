// Run by hand with --gtest_also_run_disabled_tests: clients holding many
// objects leave the bus; how long the monitor takes to release all their
// objects, and how its poll ticks fare meanwhile. Each client is an
// object_holder process killed outright, so that its leaving costs the test
// process nothing.

#include "BusClient.h"
#include "MonitorWithHead.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Case {
    std::vector<int> holding;  // Orvane objects of each client
    std::size_t leaving;       // the first ones leave together
};

const std::vector<Case> Cases{
    {{32000}, 1}, {{32000, 700}, 1}, {{8000, 8000, 8000, 8000}, 4}, {{8000, 8000, 8000, 8000}, 1}};

void describe(const Case& c)
{
    std::cout << "clients holding";
    for (const int n : c.holding)
        std::cout << " " << n;
    std::cout << " objects, the first " << c.leaving << " leave: ";
}

class Holders {
public:
    Holders(const QString& address, const std::vector<int>& holding)
    {
        for (const int n : holding) {
            processes.push_back(std::make_unique<QProcess>());
            StartObjectHolder(*processes.back(), address, "SkyreneII.Orvane", n);
        }
        for (std::size_t h = 0; h < holding.size(); ++h)
            paths.push_back(HeldPaths(*processes[h], holding[h], 300000));
    }
    ~Holders()
    {
        for (const auto& process : processes) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    // Every holder holds all its objects.
    bool ready(const std::vector<int>& holding) const
    {
        for (std::size_t h = 0; h < holding.size(); ++h)
            if (paths[h].size() != holding[h])
                return false;
        return true;
    }
    // Kills the holders from `first` up to `end` at once; the milliseconds
    // until the observer finds all their objects gone, -1 when that takes
    // more than a minute. A client's objects go in one step, so its last one
    // stands for all.
    double leave(std::size_t first, std::size_t end, BusClient& observer)
    {
        const auto left = std::chrono::steady_clock::now();
        for (std::size_t h = first; h < end; ++h)
            processes[h]->kill();
        for (std::size_t h = first; h < end; ++h)
            while (!observer.released(paths[h].back())) {
                if (std::chrono::steady_clock::now() - left > 1min)
                    return -1;
                std::this_thread::sleep_for(100us);
            }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - left).count();
    }
    std::size_t size() const { return processes.size(); }

private:
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<QStringList> paths;
};

// Without a head the monitor answers a call at once, so the observer sees
// the release as soon as it is done.
TEST(ClientsLeaving, DISABLED_MeasureReleaseWithoutAHead)
{
    MonitorProcess monitor(TestHome(), TestHome() + "/work");
    ASSERT_TRUE(monitor.start());
    BusClient observer(monitor.busAddress());
    ASSERT_TRUE(observer.waitForService(10000));
    ASSERT_TRUE(WaitForPollTicks(monitor.busAddress(), observer.create("SkyreneII.OrvaneII")));
    for (const Case& c : Cases) {
        Holders holders(monitor.busAddress(), c.holding);
        ASSERT_TRUE(holders.ready(c.holding));
        const double ms = holders.leave(0, c.leaving, observer);
        ASSERT_GE(ms, 0);
        describe(c);
        std::cout << "released in " << ms << " ms\n";
        ASSERT_GE(holders.leave(c.leaving, holders.size(), observer), 0);
    }
}

class ClientsLeavingWithHead : public MonitorWithHead {
protected:
    void SetUp() override
    {
        MonitorWithHead::SetUp();
        ASSERT_TRUE(head.waitForFrame("c", 10s));
        observer = std::make_unique<BusClient>(monitor.busAddress());
        ASSERT_TRUE(observer->waitForService(10000));
        ASSERT_TRUE(WaitForPollTicks(monitor.busAddress(), observer->create("SkyreneII.OrvaneII")));
    }

    std::unique_ptr<BusClient> observer;
};

// With a head the monitor serves calls between its poll ticks, so the
// observer's figure is coarse; the gaps between poll requests show how long
// the release held the ticks up.
TEST_F(ClientsLeavingWithHead, DISABLED_MeasurePollTicksMeanwhile)
{
    for (const Case& c : Cases) {
        Holders holders(monitor.busAddress(), c.holding);
        ASSERT_TRUE(holders.ready(c.holding));
        double ms = 0;
        const std::vector<double> gaps = requestGapsDuring([&] {
            std::this_thread::sleep_for(500ms);
            ms = holders.leave(0, c.leaving, *observer);
            std::this_thread::sleep_for(500ms);
        });
        ASSERT_GE(ms, 0);
        ASSERT_FALSE(gaps.empty());
        describe(c);
        std::cout << "seen released after " << ms << " ms; poll request gaps: median " << gaps[gaps.size() / 2]
                  << " ms, longest " << gaps.back() << " ms\n";
        ASSERT_GE(holders.leave(c.leaving, holders.size(), *observer), 0);
    }
}

} // namespace
