/*
 * Passes the newest text of each event kind from publishers to waiting streams through one map
 * under m_mutex. publish() stamps a text with a rising serial and wakes the waiters; next() then
 * has newer() compare those serials with the stream's own cursor. openStream() counts a slot,
 * which the handle's deleter gives back through release().
 */
#include "FrameHub.h"

#include <algorithm>

namespace sim::serve {

std::shared_ptr<FrameHub::Cursor> FrameHub::openStream()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_open >= m_capacity)
            return nullptr;
        ++m_open;
    }
    return std::shared_ptr<Cursor>(new Cursor, [this](Cursor* c) {
        delete c;
        release();
    });
}

void FrameHub::release()
{
    // The mutex is not recursive, so a handle's last copy must not go while its thread holds
    // m_mutex.
    std::lock_guard lock(m_mutex);
    --m_open;
}

size_t FrameHub::openStreams() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

void FrameHub::publish(const std::string& event, const std::string& data)
{
    std::string text = "event: " + event + "\n";
    size_t start = 0;
    // Data "a\nb" becomes the lines "data: a" and "data: b"; empty data still gets one data line.
    for (;;) {
        size_t end = data.find('\n', start);
        text += "data: ";
        text.append(data, start, end == std::string::npos ? std::string::npos : end - start);
        text += "\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    text += "\n";
    {
        std::lock_guard lock(m_mutex);
        Latest& l = m_latest[event];
        l.serial = ++m_serial;
        l.text = std::make_shared<const std::string>(std::move(text));
        l.data = data;
    }
    m_changed.notify_all();
}

std::string FrameHub::latest(const std::string& event) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_latest.find(event);
    return it == m_latest.end() ? std::string() : it->second.data;
}

std::vector<FrameHub::Message> FrameHub::newer(Cursor& cursor) const
{
    std::vector<std::pair<uint64_t, Message>> found;
    for (const auto& [event, l] : m_latest) {
        // Makes a 0 for a kind not sent yet; serials start at 1, so its first message counts as
        // newer.
        uint64_t& sent = cursor.sent[event];
        if (l.serial > sent) {
            found.emplace_back(l.serial, l.text);
            sent = l.serial;
        }
    }
    // The map runs by name: "frame" with serial 7 comes before "state" with 5, and sorting puts 5
    // first.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Message> out;
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return out;
}

std::vector<FrameHub::Message> FrameHub::next(Cursor& cursor, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    std::vector<Message> out;
    // The predicate runs with the lock held, as newer() needs, and moves the cursor as it
    // collects.
    m_changed.wait_for(lock, timeout, [&] {
        if (m_closed)
            return true;
        out = newer(cursor);
        return !out.empty();
    });
    if (m_closed)
        out.clear();
    return out;
}

void FrameHub::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

bool FrameHub::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

} // namespace sim::serve
