// The head simulator checked through a plain termios client, the way the
// monitor's serial layer will talk to it.

#include "BootLoaderCodes.h"
#include "HeadFrames.h"
#include "HeadSim.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace headsim;
using namespace std::chrono_literals;

namespace {

// A minimal serial client: raw 8N1 on the device that the COM link names.
class Client {
public:
    // Opens the device without making it the controlling terminal, then sets raw 4800 baud; when
    // open fails fd stays -1, which SetUp checks.
    explicit Client(const std::string& device)
    {
        fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0)
            setBaud(B4800);
    }
    ~Client()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Starts from the port's current attributes, makes them raw (no echo, no line editing) and
    // sets both directions' speed with TCSANOW. Bytes still waiting to go out may then leave at
    // the new rate, which is why enterBootLoader waits for the head to record its reset before
    // changing back.
    void setBaud(speed_t speed)
    {
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, speed);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    // A short write fails the test through ASSERT_EQ, which only returns from this function, so
    // the caller's next step still runs.
    void send(const std::string& bytes) { ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Bytes up to and with the next LF; what arrived when `timeout` passes without one.
    std::string readLine(std::chrono::milliseconds timeout = 2000ms)
    {
        // One deadline for the whole call, so several partial reads cannot stretch the wait beyond
        // `timeout`.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            // Anything after the LF stays in `held` for the next readLine or take.
            const auto lf = held.find('\n');
            if (lf != std::string::npos) {
                std::string line = held.substr(0, lf + 1);
                held.erase(0, lf + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            // A timeout, a poll failure or an event other than readable (such as a hang-up) hands
            // back the partial line and empties the buffer; an empty result means nothing arrived.
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0 || !(p.revents & POLLIN)) {
                std::string partial = std::move(held);
                held.clear();
                return partial;
            }
            char bytes[512];
            const ssize_t n = ::read(fd, bytes, sizeof bytes);
            // At end of file or a read error the result is empty and the held bytes stay buffered.
            if (n <= 0)
                return {};
            held.append(bytes, std::size_t(n));
        }
    }
    // The head answers each request byte with one line, so one request is matched with one line.
    std::string request() { send(std::string(1, RequestByte)); return readLine(); }
    // Exactly n bytes, or what came before `timeout` passed.
    std::string take(std::size_t n, std::chrono::milliseconds timeout = 2000ms)
    {
        // Counts bytes and ignores line ends, because the boot loader's answers are single
        // characters with no LF.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (held.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                break;
            char bytes[512];
            const ssize_t n = ::read(fd, bytes, sizeof bytes);
            if (n <= 0)
                break;
            held.append(bytes, std::size_t(n));
        }
        // Returns fewer than n bytes when time ran out; bytes beyond n stay held, so holding "~-~"
        // and taking 1 returns "~" and keeps "-~".
        std::string got = held.substr(0, n);
        held.erase(0, got.size());
        return got;
    }

    int fd = -1;
    // Bytes read but not yet returned, shared by readLine and take so that what one reads ahead
    // the other still gets.
    std::string held;
};

// The lines the head sends: its answer to a request with nothing queued, its acknowledgement of a
// host frame, and its refusal of one.
const std::string Poll = "\x02" "P\n";
const std::string AckLine = "\x02" "A\n";
const std::string NakLine = "\x02" "N\n";

// A firmware record: ":" length, address, type, data and the checksum that
// brings the bytes' sum to 0, in hexadecimal.
std::string Record(int type, int address, const std::string& data, int checksumError = 0)
{
    // The length field holds data.size() as one byte, so data must stay under 256 bytes; the
    // address goes high byte first.
    std::string bytes{char(data.size()), char(address >> 8), char(address & 0xFF), char(type)};
    bytes += data;
    int sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    // The two's complement of the byte sum makes every byte add to 0 modulo 256, and a nonzero
    // checksumError shifts it into a bad sum. For the end record the bytes 00 00 00 01 sum to 1,
    // giving checksum FF and ":00000001FF".
    bytes += char((-sum + checksumError) & 0xFF);
    std::string text = ":";
    char hex[3];
    for (char c : bytes) {
        // Two upper-case digits per byte; `hex` has room for the two digits and the terminator.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
        text += hex;
    }
    return text;
}

// Each test gets a fresh simulator and a client opened on its COM link, and fails at once if
// either cannot be set up.
class HeadSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.start(&error)) << error;
        client = std::make_unique<Client>(sim.linkPath());
        ASSERT_GE(client->fd, 0) << std::strerror(errno);
    }

    // Resets the head and enters its boot loader with the given sequence;
    // true when it answered "^".
    bool enterBootLoader(std::string_view sequence)
    {
        // The head takes the reset byte only at 1200 baud and the attention byte only at 4800, so
        // each goes out at its own rate.
        client->setBaud(B1200);
        // Counting resets beforehand lets the wait tell this reset from earlier ones.
        const int resets = sim.observed().count(Received::Kind::Reset);
        client->send(std::string(1, ResetByte));
        // The rate must hold until the head has the byte.
        if (!sim.waitUntil([resets](const Observed& o) { return o.count(Received::Kind::Reset) > resets; }, 2s))
            return false;
        client->setBaud(B4800);
        client->send(std::string(1, bootcodes::AttentionByte));
        // With the attention answer switched off the head stays silent, take returns empty after
        // its 2 s and this returns false.
        if (client->take(1) != "^")
            return false;
        // The answer to the entry sequence is left for the caller to read, because after fast
        // entry it only comes once the rate has changed.
        client->send(std::string(sequence));
        return true;
    }

    // The argument is the COM port number, so the link's name ends in COM7.
    HeadSim sim{7};
    std::unique_ptr<Client> client;
};

} // namespace

TEST(HeadFrames, CrcIsXmodemAndFramesCarryItInUpperCase)
{
    // 0x31C3 is the usual XMODEM check value for "123456789", and the empty text gives 0000.
    EXPECT_EQ(Crc16Xmodem("123456789"), 0x31C3);
    EXPECT_EQ(CrcText("123456789"), "31C3");
    EXPECT_EQ(CrcText(""), "0000");
    // Head frames put "M" before the payload and host frames "m"; the CRC covers only the payload
    // and follows it as upper-case hex text.
    EXPECT_EQ(DataFrame("c"), std::string{STX} + "Mc" + CrcText("c") + "\n");
    EXPECT_EQ(HostFrame("t 1 2"), std::string{STX} + "mt 1 2" + CrcText("t 1 2") + "\n");
}

TEST_F(HeadSimTest, TheComLinkNamesTheSlaveInTheConfigFolder)
{
    // The link sits under the folder XDG_CONFIG_HOME names and points at the pseudo-terminal's
    // slave device.
    EXPECT_EQ(sim.linkPath(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/TarnwickSystems/ports/COM7");
    EXPECT_EQ(std::filesystem::read_symlink(sim.linkPath()).string(), sim.slavePath());
}

TEST_F(HeadSimTest, EachRequestGetsOneLineQueuedMessagesFirst)
{
    // With nothing queued a request gets the poll line; queued messages come out first in, first
    // out, one per request.
    EXPECT_EQ(client->request(), Poll);
    sim.queueMessage("T 12345 44");
    sim.queueMessage("D 0 1");
    EXPECT_EQ(client->request(), DataFrame("T 12345 44"));
    EXPECT_EQ(client->request(), DataFrame("D 0 1"));
    EXPECT_EQ(client->request(), Poll);
    // A short wait proving that no second line follows the last request.
    EXPECT_EQ(client->readLine(100ms), "") << "one line per request, no more";
    EXPECT_TRUE(sim.waitForRequests(4, 1s));
    const Observed seen = sim.observed();
    EXPECT_EQ(seen.count(Sent::Kind::Message), 2);
    // sent[0] is the first poll line, so sent[1] is the first message.
    EXPECT_EQ(seen.sent[1].payload, "T 12345 44");
}

TEST_F(HeadSimTest, HostFramesAreAcknowledgedAndRecordedWithTheBaudRate)
{
    client->send(HostFrame("c"));
    EXPECT_EQ(client->readLine(), AckLine);
    // "0000" is not the CRC of "c", so this frame is refused.
    client->send(std::string{STX} + "mc0000\n");
    EXPECT_EQ(client->readLine(), NakLine) << "a bad CRC is refused";
    // A frame holding just "a" is recorded as the host's acknowledgement, not as a command.
    client->send(std::string{STX, 'a', LF});
    client->setBaud(B1200);
    client->send(std::string(1, ResetByte));
    ASSERT_TRUE(sim.waitForReceived(Received::Kind::Reset, 1, 2s));

    const Observed seen = sim.observed();
    // Good frame, bad frame, acknowledgement and reset; frameTexts lists the bad-CRC frame too,
    // hence "c" twice.
    ASSERT_EQ(seen.received.size(), 4u);
    EXPECT_EQ(seen.received[0].kind, Received::Kind::Frame);
    EXPECT_EQ(seen.received[0].text, "c");
    EXPECT_TRUE(seen.received[0].crcOk);
    EXPECT_EQ(seen.received[0].raw, HostFrame("c"));
    EXPECT_EQ(seen.received[0].baud, 4800);
    EXPECT_FALSE(seen.received[1].crcOk);
    EXPECT_EQ(seen.received[2].kind, Received::Kind::Ack);
    EXPECT_EQ(seen.received[3].baud, 1200);
    EXPECT_EQ(seen.frameTexts(), (std::vector<std::string>{"c", "c"}));
}

TEST_F(HeadSimTest, AckModesAndAutoReply)
{
    // The reply is queued only when the head acknowledges "c": the refused frame brings nothing,
    // the acknowledged one later does.
    sim.setAutoReply("c", "T 12345 44");
    sim.setAckMode(AckMode::Refuse);
    client->send(HostFrame("c"));
    EXPECT_EQ(client->readLine(), NakLine);
    // In Ignore mode the frame is recorded but not answered; waiting for the record first makes
    // the silence check meaningful.
    sim.setAckMode(AckMode::Ignore);
    client->send(HostFrame("w"));
    ASSERT_TRUE(sim.waitForFrame("w", 2s));
    EXPECT_EQ(client->readLine(100ms), "");
    // The faults given with Ack apply to the acknowledgement line itself.
    sim.setAckMode(AckMode::Ack, CrBeforeLf);
    client->send(HostFrame("c"));
    EXPECT_EQ(client->readLine(), "\x02" "A\r\n");
    EXPECT_EQ(client->request(), DataFrame("T 12345 44")) << "the acknowledged c brought its reply";
}

TEST_F(HeadSimTest, LineFaults)
{
    // Lower-casing changes the CRC only when it has letters; the ASSERT_NE guards that premise.
    const std::string payload = "D 1"; // its CRC has hexadecimal letters
    std::string lower = CrcText(payload);
    for (char& c : lower)
        c = char(std::tolower(c));
    ASSERT_NE(lower, CrcText(payload));

    // The expected lines are spelled out byte by byte; the padding case holds NUL bytes, hence the
    // explicit lengths.
    struct Case {
        unsigned faults;
        std::string line;
    } cases[] = {
        {WrongCrc, ""},
        {LowerCaseCrc, std::string{STX} + "M" + payload + lower + "\n"},
        {CrBeforeLf, std::string{STX} + "M" + payload + CrcText(payload) + "\r\n"},
        {Padding, std::string("^\0", 2) + STX + "M^" + payload + CrcText(payload) + std::string("\0^\n", 3)},
    };
    for (const Case& c : cases) {
        sim.queueMessage(payload, c.faults);
        const std::string line = client->request();
        // A wrong CRC is only known to differ, so the line must keep its length and its first five
        // characters (STX, "M" and "D 1") and still differ, which leaves the CRC digits.
        if (c.faults == WrongCrc) {
            ASSERT_EQ(line.size(), DataFrame(payload).size());
            EXPECT_EQ(line.substr(0, 5), DataFrame(payload).substr(0, 5));
            EXPECT_NE(line, DataFrame(payload));
        } else {
            EXPECT_EQ(line, c.line) << c.faults;
        }
    }
    // Poll lines take line faults as well.
    sim.queuePoll(CrBeforeLf);
    EXPECT_EQ(client->request(), "\x02" "P\r\n");
}

TEST_F(HeadSimTest, RawLinesJunkAndSilence)
{
    // Raw lines go out unframed, each answering one request in queue order.
    sim.queuePurge();
    sim.queueDumpStart(DumpSource::Firmware);
    sim.queueDumpData("00FF", DumpSource::BootLoader);
    EXPECT_EQ(client->request(), "!**!\n");
    EXPECT_EQ(client->request(), "/\n");
    EXPECT_EQ(client->request(), "|00FF\n");

    sim.queueJunk();
    client->send(std::string(1, RequestByte));
    const std::string junk = client->readLine(300ms);
    // Junk is HostReceiveBuffer + 100 bytes with no LF, so readLine waits out its 300 ms and
    // returns them as a partial line.
    EXPECT_EQ(junk.size(), HostReceiveBuffer + 100);
    EXPECT_EQ(junk.find('\n'), std::string::npos);

    sim.setSilent(true);
    client->send(std::string(1, RequestByte));
    client->send(HostFrame("c"));
    EXPECT_EQ(client->readLine(200ms), "");
    EXPECT_TRUE(sim.waitForFrame("c", 1s)) << "a silent head still records";
    sim.setSilent(false);
    EXPECT_EQ(client->request(), Poll);
}

TEST_F(HeadSimTest, HangUpAndReturnOnTheSamePortNumber)
{
    // After a hang-up the client sees POLLHUP, reading yields nothing and the link is gone, so
    // opening it fails.
    sim.hangUp();
    pollfd p{client->fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_TRUE(p.revents & POLLHUP);
    char byte;
    EXPECT_LE(::read(client->fd, &byte, 1), 0);
    EXPECT_LT(::open(sim.linkPath().c_str(), O_RDWR | O_NOCTTY), 0) << "the port is gone";
    EXPECT_FALSE(sim.observed().connected);

    std::string error;
    // The old descriptor is dead after the return, so a new client opens the recreated link;
    // generation counts connections, 2 after one return.
    ASSERT_TRUE(sim.comeBack(&error)) << error;
    EXPECT_EQ(std::filesystem::read_symlink(sim.linkPath()).string(), sim.slavePath());
    client = std::make_unique<Client>(sim.linkPath());
    ASSERT_GE(client->fd, 0);
    EXPECT_EQ(client->request(), Poll);
    EXPECT_EQ(sim.observed().generation, 2);
}

TEST_F(HeadSimTest, AStreamQueuesOnTheHeadsClockWithoutPilingUp)
{
    int made = 0;
    // The stream makes a reading every 10 ms yet keeps at most one queued: no second appears
    // within 100 ms, and taking one lets the next be made.
    sim.startStream(10ms, [&made] { return "D " + std::to_string(++made); });
    ASSERT_TRUE(sim.waitUntil([](const Observed& o) { return o.queued == 1; }, 2s));
    EXPECT_FALSE(sim.waitUntil([](const Observed& o) { return o.queued > 1; }, 100ms));
    EXPECT_EQ(client->request(), DataFrame("D 1"));
    ASSERT_TRUE(sim.waitUntil([](const Observed& o) { return o.queued == 1; }, 2s));
    EXPECT_EQ(client->request(), DataFrame("D 2"));
    sim.stopStream();
}

TEST_F(HeadSimTest, TheBootLoaderTakesAFastDownloadAndHandsBackToTheFirmware)
{
    ASSERT_TRUE(enterBootLoader(bootcodes::FastEntrySequence));
    // After fast entry the head answers only once the client is at 38400, so nothing comes at
    // 4800.
    EXPECT_EQ(client->take(1, 200ms), "") << "the ready answer waits for the fast rate";
    client->setBaud(B38400);
    EXPECT_EQ(client->take(5), "V1.4?");

    // A good data record, one whose checksum is off by one, and the end record of type 1.
    const std::string data = Record(0, 0x0100, "\x0C\x94\x34\x00");
    const std::string bad = Record(0, 0x0104, "\x01", 1);
    const std::string end = Record(1, 0, "");
    ASSERT_EQ(end, ":00000001FF");
    client->send(data);
    // The head finds a record's end from its length byte: 11 + 2 × length characters, so this
    // four-byte record ends after 19.
    EXPECT_EQ(client->take(1), "~") << "a record needs no line end";
    client->send(bad);
    EXPECT_EQ(client->take(1), "-");
    client->send(end);
    // The end record brings a two-character answer, after which the head runs its firmware again.
    EXPECT_EQ(client->take(2), "@#");

    Observed seen = sim.observed();
    EXPECT_FALSE(seen.bootLoader);
    std::vector<std::pair<std::string, int>> records;
    for (const Received& r : seen.received)
        if (r.kind == Received::Kind::Record)
            records.emplace_back(r.text, r.baud);
    // Each record is recorded with the rate it came in at.
    EXPECT_EQ(records, (std::vector<std::pair<std::string, int>>{{data, 38400}, {bad, 38400}, {end, 38400}}));
    // The entry sequence went out before the rate changed, so it is recorded at 4800.
    ASSERT_TRUE(sim.waitForReceived(Received::Kind::Entry, 1, 1s));
    seen = sim.observed();
    for (const Received& r : seen.received) {
        if (r.kind == Received::Kind::Entry) {
            EXPECT_EQ(r.text, bootcodes::FastEntrySequence);
            EXPECT_EQ(r.baud, 4800);
        }
    }
    client->setBaud(B4800);
    EXPECT_EQ(client->request(), Poll) << "the firmware runs again";
}

TEST_F(HeadSimTest, NormalEntryStaysAt4800AndBytesAtAnotherRateAreGarbled)
{
    ASSERT_TRUE(enterBootLoader(bootcodes::NormalEntrySequence));
    EXPECT_EQ(client->take(5), "V1.4?");
    const std::string data = Record(0, 0, "\xAA");
    // Bytes at a rate other than the download's arrive garbled, none of them starts a record, and
    // each is recorded as stray, so there is no answer and the stray count equals the record's
    // length.
    client->setBaud(B38400);
    client->send(data);
    EXPECT_EQ(client->take(1, 300ms), "");
    client->setBaud(B4800);
    client->send(data);
    EXPECT_EQ(client->take(1), "~");
    EXPECT_EQ(sim.observed().count(Received::Kind::Stray), int(data.size()));
}

TEST_F(HeadSimTest, AResetAloneLeavesTheLineToTheFirmware)
{
    // A reset alone opens the boot window; a request byte at 4800 is not the attention byte, so it
    // passes to the firmware and gets the poll line.
    client->setBaud(B1200);
    client->send(std::string(1, ResetByte));
    ASSERT_TRUE(sim.waitUntil([](const Observed& o) { return o.bootLoader; }, 2s));
    client->setBaud(B4800);
    EXPECT_EQ(client->request(), Poll);
    EXPECT_FALSE(sim.observed().bootLoader);
    // Unasked, the window closes by itself.
    client->setBaud(B1200);
    client->send(std::string(1, ResetByte));
    EXPECT_TRUE(sim.waitUntil([](const Observed& o) { return !o.bootLoader && o.count(Received::Kind::Reset) == 2; }, 5s));
}

TEST_F(HeadSimTest, TheBootLoadersScriptedAnswers)
{
    BootScript script;
    script.answerAttention = false;
    sim.setBootScript(script);
    EXPECT_FALSE(enterBootLoader(bootcodes::NormalEntrySequence)) << "no active answer";

    script.answerAttention = true;
    script.ready = "?V";
    // lineAnswers is keyed by the number of the distinct record, counting from 1, with one answer
    // per repeated send; past the list the usual answer follows, and "" sends nothing. So one gets
    // "-", "-", then "~"; three gets nothing, then "~".
    script.lineAnswers = {{1, {"-", "-"}}, {2, {"%"}}, {3, {""}}};
    script.endAnswer = "#";
    sim.setBootScript(script);
    ASSERT_TRUE(enterBootLoader(bootcodes::NormalEntrySequence));
    EXPECT_EQ(client->take(2), "?V");
    const std::string one = Record(0, 0, "\x01");
    const std::string two = Record(0, 1, "\x02");
    const std::string three = Record(0, 2, "\x03");
    const std::pair<std::string, std::string> sends[] = {
        {one, "-"}, {one, "-"}, {one, "~"}, {two, "%"}, {three, ""}, {three, "~"}, {Record(1, 0, ""), "#"},
    };
    for (const auto& [record, answer] : sends) {
        client->send(record);
        // Asking for one byte more than expected shows any extra answer; silent cases wait only
        // 200 ms.
        EXPECT_EQ(client->take(answer.size() + 1, answer.empty() ? 200ms : 300ms), answer) << record;
    }
}

TEST_F(HeadSimTest, AStalledBootLoaderSendsItsLaterAnswersBehindTheLateOne)
{
    BootScript script;
    // The first send of record 1 is held 1000 ms; answers queue behind it and leave at least 50 ms
    // apart. The four sends are record 1 twice, then record 2 with its scripted "-", then record 2
    // again with the usual answer.
    script.lateAnswers = {{1, 1000ms}};
    script.lineAnswers = {{2, {"-"}}};
    sim.setBootScript(script);
    ASSERT_TRUE(enterBootLoader(bootcodes::NormalEntrySequence));
    EXPECT_EQ(client->take(5), "V1.4?");
    const std::string one = Record(0, 0, "\x01");
    const std::string two = Record(0, 1, "\x02");
    client->send(one + one + two + two);
    EXPECT_EQ(client->take(1, 300ms), "") << "the first answer is held back, and the rest behind it";
    EXPECT_EQ(client->take(1, 1500ms), "~");
    EXPECT_EQ(client->take(3), "~-~") << "then the rest, in order";
    // Repeated accepted sends of the same record count once in flashed, and record 2 is listed
    // only after its second send.
    EXPECT_EQ(sim.observed().flashed, (std::vector<std::string>{one, two}));
}
