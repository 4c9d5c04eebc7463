#pragma once
// RequestFramer: where one HTTP/1.1 request ends in the bytes a connection has sent so far, and
// whether the server takes it, decided before anything parses it for meaning. A request it calls
// complete has a head (request line and headers, up to its empty line) of at most maxHeadBytes
// with at most maxHeaders headers, and a body given by its Content-Length of at most maxBody, or
// none; so it is never longer than maxHeadBytes + maxBody. Anything else is refused with its
// status as soon as the bytes show it: 431 a head too large or with too many headers, 414 a
// request line that does not end within the head's bytes, 413 a body too large, 411 a body sent
// without a Content-Length (chunked), 400 a head that cannot be framed. Bytes looked at once are
// not scanned again, so a request trickled a byte at a time costs work in proportion to its size.
#include <cstddef>
#include <string>
#include <string_view>

namespace sim::serve {

struct FramingLimits {
    size_t maxHeadBytes = 16 * 1024;
    size_t maxHeaders = 64;
    size_t maxBody = 16 * 1024;
};

class RequestFramer {
public:
    struct Verdict {
        enum class Kind { Incomplete, Complete, Refused };
        Kind kind = Kind::Incomplete;
        size_t length = 0;   // Complete: the request's bytes, head and body
        int status = 0;      // Refused
        std::string message; // Refused: a line saying why
    };

    explicit RequestFramer(FramingLimits limits) : m_limits(limits) {}

    // `bytes` start with the request and only grow between calls, until reset().
    Verdict examine(std::string_view bytes);
    // For the next request, whose bytes start afresh.
    void reset();

private:
    Verdict refuse(int status, std::string message) const;
    Verdict frameBody(std::string_view head);

    FramingLimits m_limits;
    size_t m_scanned = 0;    // bytes of the head looked at
    size_t m_lineStart = 0;  // where the line being scanned starts
    size_t m_headers = 0;    // header lines ended so far
    bool m_requestLine = false; // the request line has ended
    size_t m_headEnd = 0;    // once the head has ended: its length
    size_t m_bodyLength = 0;
};

} // namespace sim::serve
