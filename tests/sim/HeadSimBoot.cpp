// The head's boot loader, as the host's download sees it.

#include "BootLoaderCodes.h"
#include "HeadSim.h"

#include <cctype>

namespace headsim {

using namespace bootcodes;

namespace {

// How long the boot loader listens for the attention byte after a reset
// before the firmware starts: long enough for the host's pauses on a busy
// machine, short enough that a plain reset does not hold the firmware back.
constexpr Millis BootWindow{3000};
// How often the boot loader looks at the line's rate while it waits for the
// host to move to the fast rate.
constexpr int RateCheckMs = 2;
// After a stall, the time the boot loader takes over each record that waited
// for it before it answers that one too.
constexpr Millis QueuedAnswerGap{50};

constexpr char Xon = '\x11';
constexpr char Xoff = '\x13';

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The byte at `at` of a record's hexadecimal text; -1 when it is not hex.
int RecordByte(const std::string& record, std::size_t at)
{
    if (at + 1 >= record.size())
        return -1;
    const int hi = HexValue(record[at]);
    const int lo = HexValue(record[at + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

} // namespace

void HeadSim::recordBoot(Received::Kind kind, std::string text, std::string raw)
{
    Received item;
    item.kind = kind;
    item.text = std::move(text);
    item.raw = std::move(raw);
    item.baud = batchBaud_;
    item.when = Clock::now();
    seen_.received.push_back(std::move(item));
}

void HeadSim::openBootWindow()
{
    bootState_ = BootState::Window;
    bootWindowEnds_ = Clock::now() + BootWindow;
    entry_.clear();
    record_.clear();
    lastRecord_.clear();
    recordLine_ = 0;
    heldAnswers_.clear();
    seen_.bootLoader = true;
}

void HeadSim::bootAnswer(const std::string& text, Millis delay)
{
    if (text.empty())
        return;
    if (delay > Millis(0) || !heldAnswers_.empty()) {
        heldAnswers_.push_back({Clock::now() + delay, text});
        return;
    }
    write(Sent::Kind::Raw, {}, text);
}

void HeadSim::onBootByte(char byte)
{
    // The line's flow control belongs to the terminals, not to the dialogue.
    if (byte == Xon || byte == Xoff)
        return;
    // A new reset starts over, whatever the boot loader was doing.
    if (byte == ResetByte && batchBaud_ == ResetBaud) {
        recordBoot(Received::Kind::Reset, {}, std::string(1, byte));
        openBootWindow();
        return;
    }
    switch (bootState_) {
    case BootState::Firmware:
        break;
    case BootState::Window:
        if (byte == AttentionByte && batchBaud_ == LineBaud) {
            recordBoot(Received::Kind::Attention, {}, std::string(1, byte));
            if (bootScript_.answerAttention) {
                bootAnswer(std::string(1, BootActiveChar));
                bootState_ = BootState::Active;
                entry_.clear();
            }
            return;
        }
        // Anything else is the host talking to the firmware.
        bootState_ = BootState::Firmware;
        seen_.bootLoader = false;
        onByte(byte);
        return;
    case BootState::Active:
        entry_ += byte;
        if (entry_.size() < 3)
            return;
        recordBoot(Received::Kind::Entry, entry_, entry_);
        if (entry_ == NormalEntrySequence) {
            downloadBaud_ = LineBaud;
            bootAnswer(bootScript_.ready);
            bootState_ = BootState::Download;
        } else if (entry_ == FastEntrySequence) {
            downloadBaud_ = FastBaud;
            bootState_ = BootState::WaitingFast;
        } else {
            entry_.clear();
        }
        return;
    case BootState::WaitingFast:
        recordBoot(Received::Kind::Stray, {}, std::string(1, byte));
        return;
    case BootState::Download:
        // At another rate than the line's the byte arrives mangled.
        onRecordByte(batchBaud_ == downloadBaud_ ? byte : static_cast<char>(byte ^ 0x40));
        return;
    }
}

void HeadSim::onRecordByte(char byte)
{
    if (record_.empty()) {
        if (byte == RecordStart)
            record_ = byte;
        else
            recordBoot(Received::Kind::Stray, {}, std::string(1, byte));
        return;
    }
    record_ += byte;
    // A record carries no line end: its length byte tells where it stops
    // (":" length, address, type, data, checksum).
    if (HexValue(byte) < 0) {
        finishRecord();
        return;
    }
    const int length = RecordByte(record_, 1);
    if (length >= 0 && record_.size() == std::size_t(11 + 2 * length))
        finishRecord();
}

void HeadSim::finishRecord()
{
    std::string record = std::move(record_);
    record_.clear();
    recordBoot(Received::Kind::Record, record, record);

    if (record != lastRecord_) {
        lastRecord_ = record;
        ++recordLine_;
        recordSends_ = 0;
    }
    ++recordSends_;

    // The record's bytes, its checksum among them, add up to 0 modulo 256.
    bool good = record.size() >= 11 && record.size() % 2 == 1;
    int sum = 0;
    for (std::size_t at = 1; good && at < record.size(); at += 2) {
        const int value = RecordByte(record, at);
        good = value >= 0;
        sum += value;
    }
    good = good && sum % 256 == 0;
    const bool end = good && RecordByte(record, 7) == 1;

    const auto late = bootScript_.lateAnswers.find(recordLine_);
    const Millis delay = late != bootScript_.lateAnswers.end() && recordSends_ == 1 ? late->second : Millis(0);
    const auto answer = [&](const std::string& text) {
        const bool taken = text.find(LineAcceptedChar) != std::string::npos
                           || text.find(DownloadOkChar) != std::string::npos;
        if (taken && (seen_.flashed.empty() || seen_.flashed.back() != record))
            seen_.flashed.push_back(record);
        bootAnswer(text, delay);
    };

    const auto scripted = bootScript_.lineAnswers.find(recordLine_);
    if (scripted != bootScript_.lineAnswers.end() && recordSends_ <= int(scripted->second.size())) {
        answer(scripted->second[std::size_t(recordSends_ - 1)]);
        return;
    }
    if (!good) {
        answer(std::string(1, ChecksumErrorChar));
        return;
    }
    if (!end) {
        answer(std::string(1, LineAcceptedChar));
        return;
    }
    answer(bootScript_.endAnswer);
    // The new firmware starts.
    bootState_ = BootState::Firmware;
    seen_.bootLoader = false;
    lastRecord_.clear();
    recordLine_ = 0;
}

void HeadSim::bootStep()
{
    while (!heldAnswers_.empty() && heldAnswers_.front().due <= Clock::now()) {
        write(Sent::Kind::Raw, {}, std::move(heldAnswers_.front().text));
        heldAnswers_.pop_front();
        if (!heldAnswers_.empty())
            heldAnswers_.front().due = std::max(heldAnswers_.front().due, Clock::now() + QueuedAnswerGap);
    }
    if (bootState_ == BootState::Window && Clock::now() >= bootWindowEnds_) {
        bootState_ = BootState::Firmware;
        seen_.bootLoader = false;
    }
    if (bootState_ == BootState::WaitingFast && slaveBaud() == FastBaud) {
        batchBaud_ = FastBaud;
        bootAnswer(bootScript_.ready);
        bootState_ = BootState::Download;
    }
}

int HeadSim::bootTimeoutMs() const
{
    int timeout = -1;
    const auto sooner = [&timeout](Clock::time_point when) {
        const int ms = int(std::max<long long>(0, std::chrono::ceil<Millis>(when - Clock::now()).count()));
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
    };
    if (!heldAnswers_.empty())
        sooner(heldAnswers_.front().due);
    if (bootState_ == BootState::WaitingFast)
        sooner(Clock::now() + Millis(RateCheckMs));
    if (bootState_ == BootState::Window)
        sooner(bootWindowEnds_);
    return timeout;
}

} // namespace headsim
