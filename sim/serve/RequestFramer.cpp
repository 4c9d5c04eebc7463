/*
 * Finds the end of an HTTP request in a growing buffer, in two stages. examine() first scans for
 * line ends up to the empty line that closes the head, keeping its place in members between calls;
 * then frameBody() reads the body's length from the headers once, and from there only the byte
 * count matters. Positions are offsets from the start of the request, so the caller must pass the
 * same bytes again with more added, and call reset() before the next request.
 */
#include "RequestFramer.h"

#include <algorithm>
#include <cctype>

namespace sim::serve {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    // The casts matter: std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // The carriage return goes too, because frameBody() cuts its lines at the newline alone.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

void RequestFramer::reset() { *this = RequestFramer(m_limits); }

RequestFramer::Verdict RequestFramer::refuse(int status, std::string message) const
{
    Verdict v;
    v.kind = Verdict::Kind::Refused;
    v.status = status;
    v.message = std::move(message);
    return v;
}

RequestFramer::Verdict RequestFramer::examine(std::string_view bytes)
{
    // Zero can stand for "not ended yet", since a head holds at least a request line that is not
    // empty.
    if (m_headEnd == 0) {
        const size_t end = std::min(bytes.size(), m_limits.maxHeadBytes);
        for (; m_scanned < end && m_headEnd == 0; ++m_scanned) {
            if (bytes[m_scanned] != '\n')
                continue;
            std::string_view line = bytes.substr(m_lineStart, m_scanned - m_lineStart);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            m_lineStart = m_scanned + 1;
            if (!m_requestLine) {
                if (line.empty())
                    return refuse(400, "malformed request: it starts with an empty line");
                m_requestLine = true;
            } else if (line.empty()) {
                // For "GET / HTTP/1.1" and an empty line, both ended by CR LF, the newlines are at
                // 15 and 17, so the head's length is 18.
                m_headEnd = m_scanned + 1;
            } else if (++m_headers > m_limits.maxHeaders) {
                return refuse(431, "too many request headers (at most " + std::to_string(m_limits.maxHeaders) + ")");
            }
        }
        if (m_headEnd == 0) {
            // More bytes may still end the head; once the limit is filled without an empty line,
            // none can.
            if (bytes.size() < m_limits.maxHeadBytes)
                return {};
            if (!m_requestLine)
                return refuse(414, "request line too long");
            return refuse(431, "request headers too large (at most " + std::to_string(m_limits.maxHeadBytes) + " bytes)");
        }
        Verdict body = frameBody(bytes.substr(0, m_headEnd));
        if (body.kind == Verdict::Kind::Refused)
            return body;
    }
    // Bytes past the body are left out of the length: with a head of 18, no body and 40 bytes
    // there, the length is 18.
    if (bytes.size() < m_headEnd + m_bodyLength)
        return {};
    Verdict v;
    v.kind = Verdict::Kind::Complete;
    v.length = m_headEnd + m_bodyLength;
    return v;
}

RequestFramer::Verdict RequestFramer::frameBody(std::string_view head)
{
    bool lengthSeen = false;
    size_t pos = head.find('\n') + 1; // past the request line
    while (pos < head.size()) {
        // Always found, because the head ends with a newline.
        size_t eol = head.find('\n', pos);
        std::string_view line = head.substr(pos, eol - pos);
        pos = eol + 1;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue; // the empty line that ends the head, or one the parser will refuse
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (sameName(name, "Transfer-Encoding"))
            return refuse(411, "send the body with a Content-Length");
        if (!sameName(name, "Content-Length"))
            continue;
        // Refused even when both values agree, so that there is never a choice of length.
        if (lengthSeen)
            return refuse(400, "malformed request: more than one Content-Length");
        lengthSeen = true;
        // At most 18 digits stay below 10^18, which fits in 64 bits, so stoull cannot overflow
        // before the limit is checked.
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return refuse(400, "malformed request: Content-Length is not a number");
        m_bodyLength = std::stoull(std::string(value));
        if (m_bodyLength > m_limits.maxBody)
            return refuse(413, "request body too large (at most " + std::to_string(m_limits.maxBody) + " bytes)");
    }
    return {};
}

} // namespace sim::serve
