#pragma once
// FrontReader: the server's connections while no worker has them. One thread accepts every
// connection and reads its requests, so a worker only ever gets a request that has arrived
// whole: a client that trickles its bytes holds a little memory, never a worker. Each request is
// framed under FramingLimits (refused with its status past them) and must arrive whole within
// `requestDeadline` of its first byte (else 408); a connection that starts no request within
// `idleTimeout` is closed; beyond `maxConnections` open at once a new one is answered 503. Every
// refusal closes its connection. A complete request goes to `dispatch` with its connection, and
// a worker gives the connection back once it has answered, for its next request.
//
// A connection holds at most maxHeadBytes + maxBody bytes read ahead, so the memory of all of
// them is bounded by maxConnections.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RequestFramer.h"

namespace sim::serve {

struct FrontLimits {
    FramingLimits framing;
    std::chrono::milliseconds requestDeadline{5000};
    std::chrono::milliseconds idleTimeout{5000};
    size_t maxConnections = 512;
};

class FrontReader {
public:
    // One client's connection; its socket closes with it.
    class Connection {
    public:
        explicit Connection(int fd, FramingLimits limits) : m_fd(fd), m_framer(limits) {}
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

        int fd() const { return m_fd; }
        // The request that arrived whole, while a worker has the connection.
        std::string_view request() const { return std::string_view(m_buffer).substr(0, m_requestLength); }

    private:
        friend class FrontReader;
        using Clock = std::chrono::steady_clock;
        enum class State { Reading, Draining };

        int m_fd;
        RequestFramer m_framer;
        std::string m_buffer; // the request so far, and whatever followed it
        size_t m_requestLength = 0;
        State m_state = State::Reading;
        Clock::time_point m_since;   // Reading: the idle start or the request's first byte; Draining: its start
        bool m_started = false;      // the request's first byte has arrived
    };
    using Dispatch = std::function<void(std::shared_ptr<Connection>)>;

    // Takes the listening socket as it is (the caller keeps it and closes it after stop()).
    FrontReader(int listener, FrontLimits limits, Dispatch dispatch);
    ~FrontReader();
    FrontReader(const FrontReader&) = delete;
    FrontReader& operator=(const FrontReader&) = delete;

    void start();
    // Stops accepting and closes every connection it holds; later ones given back are closed.
    void stop();
    // A worker has answered the connection's request: its next one is read from here.
    void giveBack(std::shared_ptr<Connection> connection);

private:
    using Clock = std::chrono::steady_clock;
    enum class Outcome { Keep, Gone }; // Gone: closed, or handed to a worker

    void run();
    void accept(Clock::time_point now);
    Outcome readFrom(const std::shared_ptr<Connection>& c, Clock::time_point now);
    // Dispatches a request that has arrived whole, or refuses one the framer will not take.
    Outcome advance(const std::shared_ptr<Connection>& c, Clock::time_point now);
    // Past its deadline or its idle time; the time of its next deadline otherwise.
    Outcome expire(Connection& c, Clock::time_point now, Clock::time_point& next);
    static void refuse(Connection& c, int status, const std::string& message, Clock::time_point now);
    void wake();

    const int m_listener;
    const FrontLimits m_limits;
    const Dispatch m_dispatch;
    int m_wake = -1; // an eventfd: a connection came back, or stop
    std::vector<std::shared_ptr<Connection>> m_connections; // this thread's only

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Connection>> m_returned;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace sim::serve
