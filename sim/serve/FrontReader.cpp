/*
 * Runs one thread that polls the listening socket, a wake-up eventfd and the connections it holds.
 * Bytes go from readFrom() into a connection's buffer, and advance() asks the framer whether they
 * make a whole request; if so, the connection leaves through the dispatch callback and returns
 * through giveBack(). expire() applies the deadlines before each poll and works out how long that
 * poll may sleep. m_returned and m_stopping are shared with other threads under m_mutex, while a
 * connection's own fields have no lock and belong to whoever has it at the time.
 */
#include "FrontReader.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace sim::serve {

namespace {

using namespace std::chrono_literals;

// How long a refused connection is read and thrown away after its answer, so that closing it
// does not reset the connection before the client has read why.
constexpr auto kDrainTime = 1s;
constexpr size_t kReadChunk = 4096;

const char* reasonPhrase(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// A one-line answer that closes the connection, sent without waiting: it fits in any socket's
// buffer, and a client that does not take it loses only its own answer.
void answerAndClose(int fd, int status, const std::string& message)
{
    const std::string body = message + "\n";
    const std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
                                 "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which by
    // default ends the process.
    [[maybe_unused]] ssize_t sent = ::send(fd, response.data(), response.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
}

} // namespace

FrontReader::Connection::~Connection() { ::close(m_fd); }

FrontReader::FrontReader(int listener, FrontLimits limits, Dispatch dispatch)
    : m_listener(listener), m_limits(limits), m_dispatch(std::move(dispatch))
{
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0)
        throw std::runtime_error("cannot make the server's wake-up event");
}

FrontReader::~FrontReader()
{
    stop();
    ::close(m_wake);
}

// The listener is made non-blocking because accept() loops until no connection is left; a blocking
// last call would stall every other connection.
void FrontReader::start()
{
    ::fcntl(m_listener, F_SETFL, ::fcntl(m_listener, F_GETFL) | O_NONBLOCK);
    m_thread = std::thread([this] { run(); });
}

void FrontReader::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wake();
    if (m_thread.joinable())
        m_thread.join();
    // A connection given back after the thread's last look is still in the list; m_stopping keeps
    // later ones out.
    std::lock_guard lock(m_mutex);
    m_returned.clear();
}

void FrontReader::giveBack(std::shared_ptr<Connection> connection)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return; // closed as it goes
        m_returned.push_back(std::move(connection));
    }
    wake();
}

void FrontReader::wake()
{
    const uint64_t one = 1;
    // The eventfd keeps its count until it is read, so a wake sent just before poll() starts is
    // not lost, and several in a row cost one pass.
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
}

void FrontReader::refuse(Connection& c, int status, const std::string& message, Clock::time_point now)
{
    answerAndClose(c.m_fd, status, message);
    c.m_state = Connection::State::Draining;
    c.m_since = now;
    // clear() alone would keep the capacity, and a draining connection has no more use for up to a
    // whole request's memory.
    c.m_buffer.clear();
    c.m_buffer.shrink_to_fit();
}

// Also called for a connection that has come back: the bytes after its last request may already
// hold the next one whole, and poll() would not report bytes that have been read.
FrontReader::Outcome FrontReader::advance(const std::shared_ptr<Connection>& c, Clock::time_point now)
{
    if (c->m_buffer.empty())
        return Outcome::Keep;
    // The clock restarts at the first byte only, so a client that sends a byte now and then does
    // not push its deadline back.
    if (!c->m_started) {
        c->m_started = true;
        c->m_since = now;
    }
    const auto verdict = c->m_framer.examine(c->m_buffer);
    using Kind = RequestFramer::Verdict::Kind;
    if (verdict.kind == Kind::Refused)
        refuse(*c, verdict.status, verdict.message, now);
    // A refused connection is kept as well, so that it can drain.
    if (verdict.kind != Kind::Complete)
        return Outcome::Keep;
    // Set before the dispatch, as a worker may call request() at once. After the dispatch this
    // thread must leave the connection's fields alone until it is given back.
    c->m_requestLength = verdict.length;
    m_dispatch(c);
    return Outcome::Gone;
}

FrontReader::Outcome FrontReader::readFrom(const std::shared_ptr<Connection>& c, Clock::time_point now)
{
    char scratch[kReadChunk];
    const bool draining = c->m_state == Connection::State::Draining;
    const size_t cap = m_limits.framing.maxHeadBytes + m_limits.framing.maxBody;
    // Never reads past the cap: with a cap of 10000 and 8000 bytes held, room is 2000 rather than
    // 4096. The inner min keeps the unsigned subtraction from wrapping.
    const size_t room = draining ? sizeof scratch : std::min(kReadChunk, cap - std::min(cap, c->m_buffer.size()));
    if (room == 0) { // cannot happen: the framer decides before the buffer is full
        refuse(*c, 400, "malformed request", now);
        return Outcome::Keep;
    }
    const ssize_t n = ::recv(c->m_fd, scratch, room, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return Outcome::Keep;
    if (n <= 0)
        return Outcome::Gone; // the client has gone (a request it had sent whole was dispatched)
    if (draining)
        return Outcome::Keep;
    c->m_buffer.append(scratch, static_cast<size_t>(n));
    return advance(c, now);
}

// Lowers next to this connection's due time if that is earlier, so after a pass over all of them
// it holds the earliest one.
FrontReader::Outcome FrontReader::expire(Connection& c, Clock::time_point now, Clock::time_point& next)
{
    Clock::time_point due;
    if (c.m_state == Connection::State::Draining) {
        due = c.m_since + kDrainTime;
        if (now >= due)
            return Outcome::Gone;
    } else if (c.m_started) {
        due = c.m_since + m_limits.requestDeadline;
        if (now >= due) {
            refuse(c, 408, "the request did not arrive whole within " +
                               std::to_string(m_limits.requestDeadline.count()) + " ms of its first byte", now);
            // The same time the Draining case will work out on the next pass, since refuse() has
            // just set m_since to now.
            due = now + kDrainTime;
        }
    } else {
        due = c.m_since + m_limits.idleTimeout;
        if (now >= due)
            return Outcome::Gone;
    }
    next = std::min(next, due);
    return Outcome::Keep;
}

void FrontReader::accept(Clock::time_point now)
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none waiting, or out of descriptors until some close
        }
        if (m_connections.size() >= m_limits.maxConnections) {
            answerAndClose(fd, 503, "too many connections at once; try again");
            ::close(fd);
            continue;
        }
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto c = std::make_shared<Connection>(fd, m_limits.framing);
        c->m_since = now;
        m_connections.push_back(std::move(c));
    }
}

void FrontReader::run()
{
    std::vector<pollfd> polled;
    std::vector<std::shared_ptr<Connection>> returned, kept;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            // Swapped out so that the framing and dispatching below run without the lock and
            // giveBack() does not wait for them.
            returned.swap(m_returned);
        }
        auto now = Clock::now();
        for (auto& c : returned) {
            // A connection back from its worker: its next request starts with whatever followed.
            c->m_buffer.erase(0, c->m_requestLength);
            c->m_requestLength = 0;
            c->m_framer.reset();
            c->m_started = false;
            c->m_since = now;
            if (advance(c, now) == Outcome::Keep)
                m_connections.push_back(std::move(c));
        }
        returned.clear();

        auto next = Clock::time_point::max();
        // Must come before polled is filled, as removing a connection later would shift the
        // indexes.
        std::erase_if(m_connections, [&](const auto& c) { return expire(*c, now, next) == Outcome::Gone; });

        polled.clear();
        polled.push_back({m_wake, POLLIN, 0});
        polled.push_back({m_listener, POLLIN, 0});
        for (const auto& c : m_connections)
            polled.push_back({c->m_fd, POLLIN, 0});
        int timeout = -1;
        // Rounded up, because 0.4 ms cut to 0 would make poll() return early and spin until the
        // deadline. With no connection held there is no deadline, and -1 waits for an event.
        if (next != Clock::time_point::max())
            timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, Clock::duration::zero())).count());
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR)
            break;

        now = Clock::now();
        if (polled[0].revents) {
            uint64_t count;
            [[maybe_unused]] ssize_t n = ::read(m_wake, &count, sizeof count);
        }
        kept.clear();
        // Entries 0 and 1 are the eventfd and the listener, so connection i is at i + 2.
        for (size_t i = 0; i < m_connections.size(); ++i) {
            if (polled[i + 2].revents && readFrom(m_connections[i], now) == Outcome::Gone)
                continue;
            kept.push_back(std::move(m_connections[i]));
        }
        m_connections.swap(kept);
        // Comes last because accept() appends to m_connections, and those new connections have no
        // entry in polled yet.
        if (polled[1].revents & POLLIN)
            accept(now);
    }
    m_connections.clear();
}

} // namespace sim::serve
