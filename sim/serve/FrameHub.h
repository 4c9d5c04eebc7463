#pragma once
// FrameHub: what every open page stream sends. It keeps the latest message of each event kind
// ("screen", "frame", "state", "settings"), already written as a server-sent event, each with
// a serial number. Publishing replaces the kind's previous message, so a stream that falls
// behind skips straight to the newest frame and a slow page never holds the phone back.
//
// At most `capacity` streams are open at once: openStream() answers null beyond that. A
// stream's slot is freed when the last copy of its handle goes. Thread-safe throughout; the
// hub must outlive every stream handle (the HTTP server is stopped before it goes).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim::serve {

class FrameHub {
public:
    // What one stream has sent so far: the serial of each kind.
    struct Cursor {
        std::map<std::string, uint64_t, std::less<>> sent;
    };
    using Message = std::shared_ptr<const std::string>;

    explicit FrameHub(size_t capacity) : m_capacity(capacity) {}
    FrameHub(const FrameHub&) = delete;
    FrameHub& operator=(const FrameHub&) = delete;

    std::shared_ptr<Cursor> openStream();
    size_t openStreams() const;
    size_t capacity() const { return m_capacity; }

    // `data` becomes the event's data lines (it must hold no line break but "\n").
    void publish(const std::string& event, const std::string& data);
    // The latest data published for `event`, or "" (for tests and the first request of a page).
    std::string latest(const std::string& event) const;

    // Waits up to `timeout` for messages newer than the cursor has sent and answers them
    // (oldest first), moving the cursor on; empty after a timeout or once the hub is closed.
    std::vector<Message> next(Cursor& cursor, std::chrono::milliseconds timeout);

    // Wakes every waiting stream for good: next() answers nothing from now on.
    void close();
    bool isClosed() const;

private:
    struct Latest {
        uint64_t serial = 0;
        Message text;
        std::string data;
    };
    std::vector<Message> newer(Cursor& cursor) const;
    void release();

    const size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Latest, std::less<>> m_latest;
    uint64_t m_serial = 0;
    size_t m_open = 0;
    bool m_closed = false;
};

} // namespace sim::serve
