#pragma once
// The real monitor program against the head simulator: the monitor's settings
// name the head's port and a data file, the head answers "c" with its
// identity, and the test reads the data file the monitor writes.

#include "HeadMessages.h"
#include "HeadSim.h"
#include "MonitorProcess.h"
#include "TempHome.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class MonitorWithHead : public ::testing::Test {
protected:
    static constexpr int Port = 6;

    void SetUp() override;
    void TearDown() override;

    // The data file's whole text, and its ambient temperature column counted
    // from the line's end (columns 35 to 40 of the 102).
    QString fileText() const;
    QString fileAmbient() const;
    // Waits up to ms milliseconds for cond, looking every half millisecond.
    static bool waitFor(const std::function<bool()>& cond, int ms);
    // A good data record with this ambient temperature.
    static std::string withAmbient(double ambient);
    // The lines of today's debug log.
    static QStringList debugLog();
    // The gaps between the monitor's poll requests to the head while
    // `during` runs, in milliseconds, sorted.
    std::vector<double> requestGapsDuring(const std::function<void()>& during);

    QString dataFile;
    headsim::HeadSim head{Port};
    MonitorProcess monitor{TestHome(), TestHome() + "/records-work"};

private:
    void writeSettings();
};
