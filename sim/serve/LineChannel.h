#pragma once
// LineChannel: one end of a socket between `serve` and the processes of a played scenario,
// carrying lines. Commands are read a byte at a time (readCommand), so a process that forks
// while a command waits leaves every byte after the one it took for whoever reads next; answers
// are read in blocks up to a deadline and a size bound (readAnswer). Writes go out whole or
// fail. The channel owns its descriptor and closes it when it goes.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace sim::serve {

class LineChannel {
public:
    static constexpr size_t kMaxCommand = 4096;

    LineChannel() = default;
    explicit LineChannel(int fd) : m_fd(fd) {}
    ~LineChannel();
    LineChannel(LineChannel&& other) noexcept;
    LineChannel& operator=(LineChannel&& other) noexcept;
    LineChannel(const LineChannel&) = delete;
    LineChannel& operator=(const LineChannel&) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // False when the peer has gone.
    bool write(std::string_view line);
    // The next line without its break; nothing at the end of the stream or past kMaxCommand.
    std::optional<std::string> readCommand();
    // The next line, waiting until the deadline; nothing (and `problem` says why) when it does
    // not come whole in time, the peer has gone or the line is longer than `maxBytes`.
    std::optional<std::string> readAnswer(std::chrono::steady_clock::time_point deadline, size_t maxBytes, std::string& problem);

private:
    int m_fd = -1;
    std::string m_buffer; // readAnswer's bytes past the line it answered
};

} // namespace sim::serve
