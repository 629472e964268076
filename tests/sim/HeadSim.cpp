/*
 * Simulates the weather head on a pseudo-terminal. A background thread polls the master side and
 * an eventfd, turns the monitor's bytes into requests, resets and lines, answers each request with
 * the next queued item or a poll line, acks or naks message frames, and records all it receives
 * and sends in an Observed snapshot. Test threads call the queue and setting methods under the
 * same mutex, and waiters meet the thread on changed_. start comes first; stop joins the thread,
 * closes the terminal and removes the port link. hangUp and comeBack run on the head's thread
 * through post, so the terminal never changes while that thread polls it.
 */
#include "HeadSim.h"

#include "BootLoaderCodes.h"
#include "HeadFrames.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace headsim {

namespace {

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

int BaudOf(speed_t speed)
{
    // Only the standard rates up to 115200 are known; any other speed gives -1, which keeps it
    // apart from the hang-up rate B0, reported as 0.
    switch (speed) {
    case B0: return 0;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return -1;
    }
}

bool SetCloseOnExec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD);
    // Fails if either fcntl call fails; the other descriptor flags are kept.
    return flags >= 0 && ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
}

} // namespace

// ---------------------------------------------------------------- lines

std::string ShapedLine(std::string_view body, unsigned faults)
{
    std::string line;
    if (faults & Padding) {
        // The monitor drops every "^" and zero byte of a line; put some
        // before, inside and after the text.
        const std::size_t cut = std::min<std::size_t>(2, body.size());
        line += std::string("^\0", 2);
        line += body.substr(0, cut);
        line += '^';
        line += body.substr(cut);
        line += std::string("\0^", 2);
    } else {
        line = body;
    }
    if (faults & CrBeforeLf)
        line += CR;
    line += LF;
    return line;
}

std::string FramedLine(std::string_view payload, unsigned faults)
{
    std::string crc = CrcText(payload);
    // XOR with 5A5Ah changes every nibble, so all four digits are wrong while the CRC keeps its
    // length.
    if (faults & WrongCrc) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X",
                      static_cast<unsigned>(Crc16Xmodem(payload) ^ 0x5A5Au));
        crc = digits;
    }
    // Only the hex letters change case, so a CRC made only of digits stays the same; Padding and
    // CrBeforeLf are applied afterwards by ShapedLine.
    if (faults & LowerCaseCrc)
        std::transform(crc.begin(), crc.end(), crc.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ShapedLine(std::string{STX, 'M'} + std::string(payload) + crc, faults);
}

// ---------------------------------------------------------------- Observed

int Observed::count(Received::Kind kind) const
{
    return static_cast<int>(std::count_if(received.begin(), received.end(),
                                          [kind](const Received& r) { return r.kind == kind; }));
}

int Observed::count(Received::Kind kind, std::string_view text) const
{
    return static_cast<int>(std::count_if(received.begin(), received.end(), [kind, text](const Received& r) {
        return r.kind == kind && r.text == text;
    }));
}

int Observed::count(Sent::Kind kind) const
{
    return static_cast<int>(std::count_if(sent.begin(), sent.end(),
                                          [kind](const Sent& s) { return s.kind == kind; }));
}

bool Observed::hasFrame(std::string_view text) const
{
    return std::any_of(received.begin(), received.end(), [text](const Received& r) {
        return r.kind == Received::Kind::Frame && r.text == text;
    });
}

std::vector<std::string> Observed::frameTexts() const
{
    std::vector<std::string> texts;
    for (const Received& r : received)
        if (r.kind == Received::Kind::Frame)
            texts.push_back(r.text);
    return texts;
}

// ---------------------------------------------------------------- life

HeadSim::HeadSim(int portNumber)
    : port_(portNumber)
{
}

HeadSim::~HeadSim()
{
    stop();
}

std::string HeadSim::portsFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // An empty XDG_CONFIG_HOME counts as unset; with no HOME either, the base becomes "/.config".
    if (config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/TarnwickSystems/ports";
}

bool HeadSim::start(std::string* error)
{
    // A second start while the thread runs changes nothing and reports success.
    if (thread_.joinable())
        return true;
    // A port number of 0 or less means no link at all; the simulator is then reached only through
    // slavePath().
    if (port_ > 0)
        link_ = portsFolder() + "/COM" + std::to_string(port_);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        if (error)
            *error = SystemError("eventfd");
        return false;
    }
    std::lock_guard lock(mutex_);
    if (!openTerminal(error))
        return false;
    if (!link_.empty() && !pointLink(slavePath_, error)) {
        closeTerminal();
        return false;
    }
    // The generation starts at 1, and each successful comeBack raises it, so a test can tell how
    // many times the terminal was renewed.
    seen_.connected = true;
    seen_.generation = 1;
    stopping_ = false;
    // The thread is started while start still holds the lock, so run's first lock waits until
    // start returns.
    thread_ = std::thread(&HeadSim::run, this);
    return true;
}

void HeadSim::stop()
{
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // stopping_ is set under the lock and the eventfd then wakes the poll; the terminal is
        // closed only after the join, so the thread never polls a closed descriptor. Calling stop
        // twice is harmless, and the destructor calls it.
        wake();
        thread_.join();
    }
    closeTerminal();
    if (!link_.empty()) {
        // Remove the link only while it is still ours.
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(link_, ec);
        // The link is left alone if it now points somewhere else; the ".gone" target is the one
        // hangUp sets.
        if (!ec && (target == slavePath_ || target == link_ + ".gone"))
            std::filesystem::remove(link_, ec);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
}

std::string HeadSim::slavePath() const
{
    std::lock_guard lock(mutex_);
    return slavePath_;
}

std::string HeadSim::linkPath() const
{
    return link_;
}

bool HeadSim::openTerminal(std::string* error)
{
    termios raw{};
    ::cfmakeraw(&raw);
    // CLOCAL ignores modem control lines and CREAD enables the receiver; the speed starts at 4800
    // until the monitor sets its own.
    raw.c_cflag |= CLOCAL | CREAD;
    ::cfsetspeed(&raw, B4800);
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        if (error)
            *error = SystemError("openpty");
        return false;
    }
    char name[128];
    // Close-on-exec, so that a monitor started by a test does not inherit the
    // head's side and keep it alive after a hang-up.
    if (::ptsname_r(master, name, sizeof name) != 0 || !SetCloseOnExec(master)
        || !SetCloseOnExec(slave)
        || ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK) != 0) {
        if (error)
            *error = SystemError("pseudo-terminal set-up");
        ::close(slave);
        ::close(master);
        return false;
    }
    // The head keeps a slave descriptor of its own: the terminal keeps its raw
    // settings while the monitor closes and reopens it, and the master side
    // does not fail while no monitor has the port open.
    master_ = master;
    slave_ = slave;
    slavePath_ = name;
    inLine_.clear();
    output_.clear();
    return true;
}

void HeadSim::closeTerminal()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = -1;
    master_ = -1;
    inLine_.clear();
    output_.clear();
}

bool HeadSim::pointLink(const std::string& target, std::string* error)
{
    std::error_code ec;
    // A failure to create the folder is not reported here; the symlink call below then fails and
    // reports it.
    std::filesystem::create_directories(std::filesystem::path(link_).parent_path(), ec);
    // Replace the link in one step, so that the monitor never finds it missing.
    const std::string fresh = link_ + ".new";
    ::unlink(fresh.c_str());
    // The new link is made under a ".new" name and renamed over the old one; a ".new" left over
    // from an earlier run is removed first.
    if (::symlink(target.c_str(), fresh.c_str()) != 0 || ::rename(fresh.c_str(), link_.c_str()) != 0) {
        if (error)
            *error = SystemError(("link " + link_).c_str());
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

int HeadSim::slaveBaud() const
{
    // On the master, the terminal calls act on the slave's settings.
    termios settings{};
    // No terminal, or a failed tcgetattr, gives 0; an unknown rate gives -1 through BaudOf.
    if (master_ < 0 || ::tcgetattr(master_, &settings) != 0)
        return 0;
    return BaudOf(::cfgetospeed(&settings));
}

// ---------------------------------------------------------------- thread

void HeadSim::wake()
{
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    }
}

void HeadSim::post(std::function<void()> work)
{
    std::unique_lock lock(mutex_);
    // With no running thread, the work runs at once on the caller's thread, under the lock.
    if (!thread_.joinable() || stopping_) {
        work();
        changed_.notify_all();
        return;
    }
    bool done = false;
    // The queued step uses work and done from this call's stack, which is why post does not return
    // until done is set.
    posted_.push_back([&] {
        work();
        done = true;
    });
    lock.unlock();
    wake();
    lock.lock();
    changed_.wait(lock, [&] { return done; });
}

void HeadSim::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!posted_.empty()) {
            // Posted steps run in the order they were posted, and changed_ wakes post's waiter
            // afterwards.
            auto work = std::move(posted_);
            posted_.clear();
            for (auto& step : work)
                step();
            changed_.notify_all();
        }

        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {master_, POLLIN, 0}};
        if (!output_.empty())
            fds[1].events |= POLLOUT;
        // After hangUp there is no master, so only the eventfd is polled.
        const nfds_t count = master_ >= 0 ? 2 : 1;
        int timeoutMs = bootTimeoutMs();
        if (stream_) {
            // The wait is rounded up so the poll does not wake just before the item is due and
            // spin. With a negative boot timeout and a stream item due in 300 ms, the poll waits
            // 300 ms.
            const auto left = std::chrono::ceil<Millis>(streamDue_ - Clock::now()).count();
            const int streamMs = int(std::max<long long>(0, left));
            timeoutMs = timeoutMs < 0 ? streamMs : std::min(timeoutMs, streamMs);
        }
        lock.unlock();
        const int ready = ::poll(fds, count, timeoutMs);
        lock.lock();
        // The stream and boot steps run after every return of poll, whether or not a descriptor
        // was ready.
        streamStep();
        bootStep();
        // On a poll error such as EINTR, revents are not looked at and the loop starts again.
        if (ready < 0)
            continue;

        if (fds[0].revents & POLLIN) {
            std::uint64_t value;
            [[maybe_unused]] const auto got = ::read(wakeFd_, &value, sizeof value);
        }
        // Readiness to write also arrives here: the nonblocking read then returns nothing, and
        // flushOutput sends what the terminal would not take earlier.
        if (count == 2 && master_ >= 0 && fds[1].revents) {
            char bytes[4096];
            const ssize_t n = ::read(master_, bytes, sizeof bytes);
            // The rate is taken once per batch of bytes read, at the time of that read.
            if (n > 0)
                batchBaud_ = slaveBaud();
            for (ssize_t i = 0; i < n; ++i)
                onByte(bytes[i]);
            flushOutput();
            if (n <= 0 && (fds[1].revents & (POLLHUP | POLLERR)) && !(fds[1].revents & POLLOUT)) {
                // Nothing to read and the other side is gone: do not spin.
                lock.unlock();
                std::this_thread::sleep_for(Millis(10));
                lock.lock();
            }
        }
        changed_.notify_all();
    }
}

// ---------------------------------------------------------------- the head's firmware

void HeadSim::onByte(char byte)
{
    // Until the boot state is Firmware, every byte goes to the boot handler.
    if (bootState_ != BootState::Firmware) {
        onBootByte(byte);
        return;
    }
    // The request and reset bytes count only at the start of a line; inside a line they are
    // ordinary bytes of it.
    if (inLine_.empty()) {
        if (byte == RequestByte || byte == ResetByte) {
            Received item;
            item.kind = byte == RequestByte ? Received::Kind::Request : Received::Kind::Reset;
            item.raw.assign(1, byte);
            item.baud = slaveBaud();
            item.when = Clock::now();
            // A reset opens the boot window only when it arrives at the reset rate; at any other
            // rate it is recorded and nothing else happens.
            const bool toBootLoader = byte == ResetByte && item.baud == bootcodes::ResetBaud;
            seen_.received.push_back(std::move(item));
            if (byte == RequestByte) {
                ++seen_.requests;
                answerRequest();
            }
            if (toBootLoader)
                openBootWindow();
            return;
        }
    }
    inLine_ += byte;
    if (byte == LF) {
        std::string raw = std::move(inLine_);
        inLine_.clear();
        onLine(std::move(raw));
    }
}

void HeadSim::onLine(std::string raw)
{
    Received item;
    item.baud = slaveBaud();
    item.when = Clock::now();
    // Only the LF is cut off, so a CR before it stays in the body and in a frame's CRC digits.
    const std::string body = raw.substr(0, raw.size() - 1);
    item.raw = std::move(raw);
    if (body.size() >= 2 && body[0] == STX && body[1] == 'm') {
        item.kind = Received::Kind::Frame;
        if (body.size() >= 6) {
            // Example: "\x02mQ1A2B" gives the text "Q" and the CRC digits "1A2B". A frame of fewer
            // than six bytes keeps everything after "m" as its text.
            item.text = body.substr(2, body.size() - 6);
            item.crcOk = body.substr(body.size() - 4) == CrcText(item.text);
        } else {
            item.text = body.substr(2);
        }
    } else if (body == std::string{STX, 'a'}) {
        item.kind = Received::Kind::Ack;
    } else if (body == std::string{STX, 'n'}) {
        item.kind = Received::Kind::Nak;
    } else {
        item.kind = Received::Kind::Line;
        item.text = body;
    }
    seen_.received.push_back(item);

    // While silent, lines are still recorded, but nothing is answered.
    if (item.kind != Received::Kind::Frame || silent_)
        return;
    switch (ackMode_) {
    case AckMode::Ack:
        if (item.crcOk) {
            write(Sent::Kind::Ack, {}, ShapedLine(std::string{STX, 'A'}, ackFaults_));
            const auto reply = autoReplies_.find(item.text);
            if (reply != autoReplies_.end()) {
                // An auto reply goes behind the items already queued and is framed without faults;
                // it is sent only on a later request.
                queue_.push_back({Sent::Kind::Message, reply->second, FramedLine(reply->second, NoFault)});
                seen_.queued = queue_.size();
            }
        } else {
            write(Sent::Kind::Nak, {}, ShapedLine(std::string{STX, 'N'}, ackFaults_));
        }
        break;
    // Refuse naks every frame, whatever its CRC.
    case AckMode::Refuse:
        write(Sent::Kind::Nak, {}, ShapedLine(std::string{STX, 'N'}, ackFaults_));
        break;
    case AckMode::Ignore:
        break;
    }
}

void HeadSim::answerRequest()
{
    if (silent_)
        return;
    // With an empty queue, the answer to a request is a poll line.
    if (queue_.empty()) {
        write(Sent::Kind::Poll, {}, PollLine());
        return;
    }
    Item item = std::move(queue_.front());
    queue_.pop_front();
    seen_.queued = queue_.size();
    write(item.kind, std::move(item.payload), std::move(item.bytes));
}

void HeadSim::streamStep()
{
    // The due time moves on by one period on each call. After a stall it stays in the past, so the
    // poll timeout is 0 and the loop catches up quickly, while the check below keeps at most one
    // stream item waiting.
    if (!stream_ || Clock::now() < streamDue_)
        return;
    streamDue_ += streamPeriod_;
    const bool waiting = std::any_of(queue_.begin(), queue_.end(), [](const Item& i) { return i.fromStream; });
    if (waiting)
        return;
    std::string payload = stream_();
    std::string bytes = FramedLine(payload, NoFault);
    // The final true marks the item as coming from the stream, which the check above looks for.
    queue_.push_back({Sent::Kind::Message, std::move(payload), std::move(bytes), true});
    seen_.queued = queue_.size();
}

void HeadSim::write(Sent::Kind kind, std::string payload, std::string bytes)
{
    output_ += bytes;
    // An item counts as sent once it is put into output_, even if part of it is still waiting for
    // the terminal.
    seen_.sent.push_back({kind, std::move(payload), std::move(bytes), Clock::now()});
    flushOutput();
}

void HeadSim::flushOutput()
{
    // With the terminal closed, output_ is left as it is; closeTerminal empties it.
    while (!output_.empty() && master_ >= 0) {
        const ssize_t n = ::write(master_, output_.data(), output_.size());
        if (n > 0) {
            output_.erase(0, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break; // the terminal is full; the head's thread writes the rest when it can
        }
    }
}

// ---------------------------------------------------------------- commands

void HeadSim::queueMessage(std::string payload, unsigned faults)
{
    std::lock_guard lock(mutex_);
    // Faults are applied now, when the frame is built. The thread is not woken, because queued
    // items go out only in answer to a request.
    std::string bytes = FramedLine(payload, faults);
    queue_.push_back({Sent::Kind::Message, std::move(payload), std::move(bytes)});
    seen_.queued = queue_.size();
    changed_.notify_all();
}

void HeadSim::queuePoll(unsigned faults)
{
    std::lock_guard lock(mutex_);
    queue_.push_back({Sent::Kind::Poll, {}, ShapedLine(std::string{STX, 'P'}, faults)});
    seen_.queued = queue_.size();
    changed_.notify_all();
}

void HeadSim::queueRaw(std::string bytes)
{
    std::lock_guard lock(mutex_);
    queue_.push_back({Sent::Kind::Raw, {}, std::move(bytes)});
    seen_.queued = queue_.size();
    changed_.notify_all();
}

void HeadSim::queuePurge()
{
    queueRaw("!**!\n");
}

void HeadSim::queueDumpStart(DumpSource source)
{
    queueRaw(source == DumpSource::BootLoader ? "!\n" : "/\n");
}

void HeadSim::queueDumpData(std::string hex, DumpSource source)
{
    queueRaw((source == DumpSource::BootLoader ? "|" : "\\") + hex + "\n");
}

void HeadSim::queueJunk(std::size_t length)
{
    // The pattern has 23 characters and no line end; a length of 30 gives the pattern and then
    // "JUNK012".
    static const std::string pattern = "JUNK0123456789abcdefXYZ";
    std::string junk;
    junk.reserve(length);
    while (junk.size() < length)
        junk += pattern[junk.size() % pattern.size()];
    queueRaw(std::move(junk));
}

void HeadSim::sendNow(std::string bytes)
{
    {
        std::lock_guard lock(mutex_);
        // The bytes skip the queue and go out without waiting for a request.
        write(Sent::Kind::Raw, {}, std::move(bytes));
    }
    wake(); // whatever the terminal did not take yet goes out from the head's thread
}

void HeadSim::clearQueue()
{
    std::lock_guard lock(mutex_);
    queue_.clear();
    seen_.queued = 0;
    changed_.notify_all();
}

void HeadSim::startStream(Millis period, std::function<std::string()> make)
{
    {
        std::lock_guard lock(mutex_);
        stream_ = std::move(make);
        // The period is kept at 1 ms or more, and the first item is due at once; the wake makes
        // the loop work out its timeout again.
        streamPeriod_ = std::max(period, Millis(1));
        streamDue_ = Clock::now();
    }
    wake();
}

void HeadSim::stopStream()
{
    std::lock_guard lock(mutex_);
    // Items the stream has already queued stay in the queue.
    stream_ = nullptr;
}

void HeadSim::setAckMode(AckMode mode, unsigned faults)
{
    std::lock_guard lock(mutex_);
    ackMode_ = mode;
    ackFaults_ = faults;
}

void HeadSim::setBootScript(BootScript script)
{
    std::lock_guard lock(mutex_);
    bootScript_ = std::move(script);
}

void HeadSim::setSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void HeadSim::setAutoReply(std::string command, std::string payload)
{
    std::lock_guard lock(mutex_);
    // An empty payload removes the auto reply for that command.
    if (payload.empty())
        autoReplies_.erase(command);
    else
        autoReplies_[std::move(command)] = std::move(payload);
}

void HeadSim::hangUp()
{
    post([this] {
        closeTerminal();
        seen_.connected = false;
        // The link is pointed at the path of the link plus ".gone", which is never created, so
        // opening the port fails while stop still treats the link as its own.
        if (!link_.empty())
            pointLink(link_ + ".gone", nullptr);
    });
}

bool HeadSim::comeBack(std::string* error)
{
    bool ok = false;
    post([&] {
        // If the head is already connected, the call reports success and changes nothing.
        if (seen_.connected) {
            ok = true;
            return;
        }
        // The error text is written on the head's thread while the caller waits in post.
        ok = openTerminal(error);
        if (ok && !link_.empty())
            ok = pointLink(slavePath_, error);
        if (ok) {
            seen_.connected = true;
            ++seen_.generation;
        }
    });
    return ok;
}

// ---------------------------------------------------------------- observation

Observed HeadSim::observed() const
{
    std::lock_guard lock(mutex_);
    return seen_;
}

Observed HeadSim::forget()
{
    std::lock_guard lock(mutex_);
    // Connected, generation and queued are kept; only what was received, sent, requested and
    // flashed starts afresh.
    Observed was = seen_;
    seen_.received.clear();
    seen_.sent.clear();
    seen_.requests = 0;
    seen_.flashed.clear();
    return was;
}

bool HeadSim::waitUntil(const std::function<bool(const Observed&)>& condition, Millis timeout)
{
    std::unique_lock lock(mutex_);
    // The condition is checked under the lock, at the start and on each notify; the result is
    // false only if it is still unmet when the timeout runs out.
    return changed_.wait_for(lock, timeout, [&] { return condition(seen_); });
}

bool HeadSim::waitForRequests(int n, Millis timeout)
{
    return waitUntil([n](const Observed& o) { return o.requests >= n; }, timeout);
}

bool HeadSim::waitForFrame(std::string_view text, Millis timeout)
{
    return waitUntil([text](const Observed& o) { return o.hasFrame(text); }, timeout);
}

bool HeadSim::waitForReceived(Received::Kind kind, int n, Millis timeout)
{
    return waitUntil([kind, n](const Observed& o) { return o.count(kind) >= n; }, timeout);
}

bool HeadSim::waitForQueueEmpty(Millis timeout)
{
    return waitUntil([](const Observed& o) { return o.queued == 0; }, timeout);
}

} // namespace headsim
