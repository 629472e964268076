#pragma once
// A simulated sensor head on a pseudo-terminal.
//
// HeadSim opens a pseudo-terminal, puts it in raw mode and links its slave
// device as COM<n> in $XDG_CONFIG_HOME/TarnwickSystems/ports/, where the
// monitor's port lookup finds it. A thread of its own then plays the head's
// firmware while the test drives the monitor on its own thread:
//
// - every request byte (01h) of the monitor is answered with exactly one line:
//   the oldest queued item when one waits (a head message framed as
//   STX "M" payload CRC LF, or raw bytes), otherwise a poll STX "P" LF;
// - every message frame of the monitor (STX "m" text CRC LF) is acknowledged
//   at once with STX "A" LF, or STX "N" LF when its CRC is wrong (see
//   setAckMode to refuse or ignore frames);
// - everything the monitor sends is recorded with the slave's baud rate at the
//   moment it arrived (the monitor sends its reset zero byte at 1200 baud);
// - faults are injected on command: bad or lower-case CRC, CR before LF,
//   "^" and zero padding, junk, silence, the purge line, memory-dump lines,
//   a hang-up and the head's return;
// - the boot loader: a zero byte at 1200 baud opens it for a short window,
//   the attention byte wakes it ("^"), the entry sequence starts the download
//   at 4800 or 38400 baud (the ready answer waits until the line is at
//   38400), and each firmware record, framed by ":" and its own length, is
//   answered from its checksum; the end record gets "@#" and the firmware
//   runs again. A BootScript bends its answers or holds them back.
//
// Tests never sleep: they wait for what they expect with waitUntil or one of
// the waitFor helpers, each with a timeout. A typical test:
//
//   headsim::HeadSim head(3);                      // COM3
//   ASSERT_TRUE(head.start());
//   head.setAutoReply("c", IdentityMessage(44).text());   // see HeadMessages.h
//   ... open the monitor's link on port 3 and let it poll ...
//   ASSERT_TRUE(head.waitForFrame("c", 5s));
//   head.queueMessage(DataRecord(44).text());
//   ASSERT_TRUE(head.waitForReceived(Received::Kind::Ack, 1, 5s));
//
// Several lines at once (polls that the monitor must collapse, say) go out as
// one raw item: queueRaw(PollLine() + PollLine() + PollLine()).
//
// Every public member is safe to call from any thread; the observation calls
// return copies.

#include "HeadFrames.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace headsim {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// Faults of one line the head writes; combine them with |.
enum LineFault : unsigned {
    NoFault = 0,
    WrongCrc = 1u << 0,      // data frame: a CRC that does not match the payload
    LowerCaseCrc = 1u << 1,  // data frame: the right CRC in lower-case digits
                             // (differs only when the CRC has a digit A-F)
    CrBeforeLf = 1u << 2,    // a CR just before the line's LF
    Padding = 1u << 3,       // "^" and zero bytes before, inside and after the line
};

// Which of its dumps the head sends: the boot loader's ("!" then "|" lines)
// or the firmware's ("/" then "\" lines).
enum class DumpSource { BootLoader, Firmware };

// How the head answers a message frame of the monitor.
enum class AckMode {
    Ack,     // STX "A", or STX "N" when the frame's CRC is wrong
    Refuse,  // STX "N" whatever the CRC
    Ignore,  // no answer at all
};

// One thing the monitor sent, as the head received it.
struct Received {
    enum class Kind {
        Request,  // the request byte 01h
        Reset,    // a lone zero byte (the reset pulse)
        Frame,    // STX "m" text CRC LF, a command
        Ack,      // STX "a" LF, the monitor took a data frame
        Nak,      // STX "n" LF, the monitor refused a data frame
        Line,     // any other line
        // The boot loader's side:
        Attention,  // the attention byte
        Entry,      // the entry sequence (text)
        Record,     // a firmware record, from ":" to its last checksum digit (text)
        Stray,      // a byte outside a record while the boot loader listens
    };
    Kind kind = Kind::Line;
    std::string text;   // Frame: the command text without "m" and CRC; Line: the line without LF
    std::string raw;    // the bytes exactly as received, LF included
    bool crcOk = false; // Frame: its CRC matched its text
    int baud = 0;       // the slave's baud rate when the head's thread took the
                        // item's last byte, at once as a rule (the monitor keeps
                        // 1200 baud for 100 ms and more around its reset byte)
    Clock::time_point when{};
};

// One line the head wrote.
struct Sent {
    enum class Kind { Poll, Message, Raw, Ack, Nak };
    Kind kind = Kind::Poll;
    std::string payload; // Message: the head message inside the frame
    std::string bytes;   // the bytes handed to the pseudo-terminal
    Clock::time_point when{}; // when they were handed over (a long line may
                              // finish later, as the monitor reads it)
};

// Everything a test may look at, as one consistent picture.
struct Observed {
    std::vector<Received> received;
    std::vector<Sent> sent;
    int requests = 0;          // request bytes seen since start (or forget)
    std::size_t queued = 0;    // items waiting for a request
    bool connected = false;    // the pseudo-terminal is there (not hung up)
    int generation = 0;        // 1 after start, +1 with every comeBack
    bool bootLoader = false;   // the boot loader, not the firmware, has the line
    // The firmware records the boot loader took into its memory (those it
    // answered with "~" or "@"), in order; a record taken again right after
    // itself is there once.
    std::vector<std::string> flashed;

    int count(Received::Kind kind) const;
    // Items of this kind with exactly this text (how often a record came, say).
    int count(Received::Kind kind, std::string_view text) const;
    int count(Sent::Kind kind) const;
    // True when a command frame with exactly this text arrived.
    bool hasFrame(std::string_view text) const;
    // The received frames' texts, in order.
    std::vector<std::string> frameTexts() const;
};

// How the boot loader answers; the default plays a healthy one.
struct BootScript {
    // "^" for the attention byte; false: silence.
    bool answerAttention = true;
    // The answer to the entry sequence; empty: silence.
    std::string ready = "V1.4?";
    // Answers in place of the boot loader's own for the sends of line n (the
    // n-th distinct record, counting from 1; a record sent again right after
    // itself is the same line): the k-th send gets the k-th answer, later
    // sends the boot loader's own. An empty answer is silence.
    std::map<int, std::vector<std::string>> lineAnswers;
    // A boot loader that stalls: the answer to the first send of line n goes
    // out this long after the record came, and every answer after it waits
    // behind it and follows in order, each a moment after the one before, as
    // from one that deals with the records it got one by one.
    std::map<int, Millis> lateAnswers;
    // The own answer to a good end record.
    std::string endAnswer = "@#";
};

class HeadSim {
public:
    // The port number n makes the link COM<n>; 0 makes no link (the test then
    // opens slavePath() itself).
    explicit HeadSim(int portNumber);
    ~HeadSim();
    HeadSim(const HeadSim&) = delete;
    HeadSim& operator=(const HeadSim&) = delete;

    // Opens the pseudo-terminal, links it and starts the head's thread.
    // False, with the reason in *error, when the terminal or link cannot be made.
    bool start(std::string* error = nullptr);
    // Stops the thread, closes the terminal and removes the link. The destructor calls it.
    void stop();

    int portNumber() const { return port_; }
    // The slave device, e.g. /dev/pts/7 (changes with comeBack).
    std::string slavePath() const;
    // $XDG_CONFIG_HOME/TarnwickSystems/ports/COM<n>.
    std::string linkPath() const;
    // The ports folder: $XDG_CONFIG_HOME/TarnwickSystems/ports.
    static std::string portsFolder();

    // --- what the head sends; each queued item answers one request ---

    // A head message ("T ...", "D ...", "I ...", "C ...", "K ..."), framed with its CRC.
    void queueMessage(std::string payload, unsigned faults = NoFault);
    // A poll line with faults (CrBeforeLf, Padding); a plain poll needs no queueing.
    void queuePoll(unsigned faults);
    // Bytes written exactly as given, LF included or not.
    void queueRaw(std::string bytes);
    // The purge line "!**!".
    void queuePurge();
    // The line that starts a memory dump: "!" from the boot loader, "/" from the firmware.
    void queueDumpStart(DumpSource source);
    // One line of dump data: "|" or "\" followed by the hexadecimal text.
    void queueDumpData(std::string hex, DumpSource source);
    // `length` bytes of printable junk without a line end (more than the
    // monitor's buffer by default).
    void queueJunk(std::size_t length = HostReceiveBuffer + 100);
    // Writes bytes at once, without waiting for a request (a head that talks
    // out of turn).
    void sendNow(std::string bytes);
    // Drops every queued item.
    void clearQueue();
    // A head that reports on its own clock: every `period` the head's thread
    // queues make() as a head message, unless the stream's previous message
    // still waits for a request. make runs on the head's thread under its
    // lock: it must not call this object. A new stream replaces the old one.
    void startStream(Millis period, std::function<std::string()> make);
    void stopStream();

    // --- how the head behaves ---

    // How message frames are answered; `faults` (CrBeforeLf, Padding) shape the answer line.
    void setAckMode(AckMode mode, unsigned faults = NoFault);
    // A silent head records what it receives but answers nothing: no line for
    // a request, no acknowledgement for a frame. Queued items wait.
    void setSilent(bool silent);
    // When a frame with exactly `command` arrives with a good CRC, `payload`
    // is queued as a head message (as a head answers "c" with its "T").
    // An empty payload removes the reply.
    void setAutoReply(std::string command, std::string payload);
    // The boot loader's answers from now on.
    void setBootScript(BootScript script);

    // --- the cable ---

    // The head goes away, as an unplugged USB head: the master side is closed,
    // so the monitor's open device hangs up (poll gives POLLHUP, reads end,
    // writes fail), and the link is pointed at a path that does not exist, so
    // reopening fails until comeBack. Queued items wait for the return.
    void hangUp();
    // The head comes back on a new pseudo-terminal; the same link COM<n> then
    // points to it, so the monitor reopens the same port number. Received
    // items and queued items are kept. False when the terminal cannot be made.
    bool comeBack(std::string* error = nullptr);

    // --- observation ---

    Observed observed() const;
    // Forgets what was received, sent and flashed, and the request count, and
    // returns what it forgot, in one step (nothing slips between a look and a
    // forget).
    Observed forget();
    // Waits until `condition` holds for the observed state, up to `timeout`.
    // The condition runs on the simulator's data under its lock: keep it short
    // and call nothing of this object from it.
    bool waitUntil(const std::function<bool(const Observed&)>& condition, Millis timeout);
    // At least `n` request bytes seen.
    bool waitForRequests(int n, Millis timeout);
    // A command frame with exactly this text arrived.
    bool waitForFrame(std::string_view text, Millis timeout);
    // At least `n` items of this kind received.
    bool waitForReceived(Received::Kind kind, int n, Millis timeout);
    // Every queued item has been sent.
    bool waitForQueueEmpty(Millis timeout);

private:
    struct Item {
        Sent::Kind kind;
        std::string payload;
        std::string bytes;
        bool fromStream = false;
    };

    // Everything below runs with mutex_ held (or before the thread starts);
    // posted work runs on the head's thread, which alone touches the
    // descriptors while it runs.
    void run();
    void post(std::function<void()> work);
    void wake();
    bool openTerminal(std::string* error);
    void closeTerminal();
    bool pointLink(const std::string& target, std::string* error);
    int slaveBaud() const;

    // What the head does with the monitor's bytes: the firmware's handling,
    // or the boot loader's while it has the line.
    void onByte(char byte);
    void onLine(std::string raw);
    void answerRequest();
    void streamStep();
    void write(Sent::Kind kind, std::string payload, std::string bytes);
    void flushOutput();

    // The boot loader (HeadSimBoot.cpp).
    enum class BootState { Firmware, Window, Active, WaitingFast, Download };
    void openBootWindow();
    void onBootByte(char byte);
    void onRecordByte(char byte);
    void finishRecord();
    void bootAnswer(const std::string& text, Millis delay = Millis(0));
    void bootStep();
    int bootTimeoutMs() const;
    void recordBoot(Received::Kind kind, std::string text, std::string raw);

    const int port_;
    std::string link_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Observed seen_;
    std::deque<Item> queue_;
    std::map<std::string, std::string> autoReplies_;
    AckMode ackMode_ = AckMode::Ack;
    unsigned ackFaults_ = NoFault;
    bool silent_ = false;
    std::function<std::string()> stream_;
    Millis streamPeriod_{0};
    Clock::time_point streamDue_{};
    BootScript bootScript_;
    BootState bootState_ = BootState::Firmware;
    Clock::time_point bootWindowEnds_{};
    std::string entry_;       // the entry sequence so far
    int downloadBaud_ = 0;    // the rate the download was entered at
    std::string record_;      // the firmware record so far
    std::string lastRecord_;
    int recordLine_ = 0;      // the line number of lastRecord_
    int recordSends_ = 0;     // how often it has come
    int batchBaud_ = 0;       // the slave's rate when the bytes now handled were read
    struct HeldAnswer {
        Clock::time_point due;
        std::string text;
    };
    std::deque<HeldAnswer> heldAnswers_;  // the boot loader's answers not yet out, in order

    // Owned by the head's thread, except while it is not running.
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string inLine_;      // bytes of a line not yet ended
    std::string output_;      // bytes not yet taken by the terminal

    int wakeFd_ = -1;
    std::thread thread_;
    bool stopping_ = false;
    std::vector<std::function<void()>> posted_;
};

// The line the head writes for a message, with the given faults.
std::string FramedLine(std::string_view payload, unsigned faults);
// A line (without its LF) shaped by CrBeforeLf and Padding, LF added.
std::string ShapedLine(std::string_view body, unsigned faults);

} // namespace headsim
