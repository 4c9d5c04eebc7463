/*
 * Sends and receives newline-ended lines over one socket that the object owns. The two readers
 * work differently: readCommand takes its bytes straight from the descriptor and never looks in
 * m_buffer, while readAnswer reads ahead into m_buffer and serves later lines from there. A
 * channel should therefore keep to one of them, or bytes already read ahead are missed by
 * readCommand. Closing drops the buffered bytes with the descriptor.
 */
#include "LineChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace sim::serve {

LineChannel::~LineChannel() { close(); }

// The source is left with -1, so its destructor closes nothing.
LineChannel::LineChannel(LineChannel&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_buffer(std::move(other.m_buffer)) {}

LineChannel& LineChannel::operator=(LineChannel&& other) noexcept
{
    // Without this test a self-move would close the very descriptor it should keep.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_buffer = std::move(other.m_buffer);
    }
    return *this;
}

void LineChannel::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

bool LineChannel::write(std::string_view line)
{
    std::string text(line);
    text += '\n';
    size_t done = 0;
    while (done < text.size()) {
        // send may take only part of the text, so the loop goes on from done. MSG_NOSIGNAL makes a
        // gone peer a failed call instead of a SIGPIPE.
        const ssize_t n = ::send(m_fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> LineChannel::readCommand()
{
    std::string line;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(m_fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        if (c == '\n')
            return line;
        // A line of exactly 4096 bytes still passes if its newline comes next.
        if (line.size() >= kMaxCommand)
            return std::nullopt;
        line += c;
    }
}

std::optional<std::string> LineChannel::readAnswer(std::chrono::steady_clock::time_point deadline, size_t maxBytes, std::string& problem)
{
    for (;;) {
        // Looked for first, so a line already buffered is answered even after the deadline.
        if (auto newline = m_buffer.find('\n'); newline != std::string::npos) {
            std::string line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            return line;
        }
        if (m_buffer.size() > maxBytes) {
            problem = "its answer is too long";
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // This also keeps a negative timeout from poll, which would wait without end.
        if (left <= 0) {
            problem = "it did not answer in time";
            return std::nullopt;
        }
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue; // the deadline is checked above
        char block[65536];
        const ssize_t n = ::read(m_fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            problem = n == 0 ? "it has gone" : std::strerror(errno);
            return std::nullopt;
        }
        m_buffer.append(block, static_cast<size_t>(n));
    }
}

} // namespace sim::serve
