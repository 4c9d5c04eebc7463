// Where a request ends and whether the server takes it, decided from its bytes alone: fed whole
// or a byte at a time, the answer is the same.
#include <gtest/gtest.h>

#include <serve/RequestFramer.h>

namespace sim::serve {
namespace {

using Kind = RequestFramer::Verdict::Kind;

// At most 200 bytes of head, 4 headers and 50 bytes of body: small enough for the cases to step
// just over each limit.
FramingLimits small() { return {200, 4, 50}; }

// Uses a new framer for each call, so no case depends on the one before.
RequestFramer::Verdict whole(std::string_view bytes)
{
    RequestFramer f(small());
    return f.examine(bytes);
}

// The verdict once it is reached, feeding one more byte each time.
RequestFramer::Verdict trickled(std::string_view bytes)
{
    // One framer sees a growing prefix, not single bytes: for "abc" it is given "a", "ab" and
    // "abc". It must therefore accept bytes it has already examined.
    RequestFramer f(small());
    RequestFramer::Verdict v;
    for (size_t n = 1; n <= bytes.size(); ++n)
        if (v = f.examine(bytes.substr(0, n)); v.kind != Kind::Incomplete)
            break;
    // If no prefix settles the matter, this is the last Incomplete verdict, the same as whole()
    // gives for those bytes.
    return v;
}

TEST(RequestFramer, FindsTheEndOfEachRequestOrRefusesIt)
{
    const std::string get = "GET /state HTTP/1.1\r\nHost: a\r\n\r\n";
    // The header name's odd case and the spaces around the 5 must not matter; the body {...} is
    // exactly 5 bytes long.
    const std::string post = "POST /control/sleep HTTP/1.1\r\ncontent-LENGTH:  5 \r\n\r\n{...}";
    // Exactly at the limit of 4 headers, so still accepted; the case with five is refused although
    // its head has not ended yet.
    const std::string four = "GET / HTTP/1.1\r\na: 1\r\nb: 2\r\nc: 3\r\nd: 4\r\n\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        Kind kind;
        // Counts the head, its blank line and the body, but nothing of a following request. With
        // bare line feeds that is 15 + 8 + 1 = 24.
        size_t length; // Complete
        int status;    // Refused
        const char* says;
    } cases[] = {
        {"a GET", get, Kind::Complete, get.size(), 0, ""},
        {"a POST with its body", post, Kind::Complete, post.size(), 0, ""},
        {"bare line feeds", "GET / HTTP/1.1\nHost: a\n\n", Kind::Complete, 24, 0, ""},
        {"the next request after it", get + "GET / HTT", Kind::Complete, get.size(), 0, ""},
        {"a body still coming", post.substr(0, post.size() - 1), Kind::Incomplete, 0, 0, ""},
        {"a head still coming", "GET / HTTP/1.1\r\nHost: a\r\n", Kind::Incomplete, 0, 0, ""},
        {"four headers", four, Kind::Complete, four.size(), 0, ""},
        {"five headers", "GET / HTTP/1.1\r\na: 1\r\nb: 2\r\nc: 3\r\nd: 4\r\ne: 5\r\n", Kind::Refused, 0, 431,
         "too many request headers (at most 4)"},
        {"a head over its bytes", "GET / HTTP/1.1\r\na: " + std::string(200, 'x'), Kind::Refused, 0, 431,
         "request headers too large (at most 200 bytes)"},
        {"a request line over them", "GET /" + std::string(200, 'x'), Kind::Refused, 0, 414, "request line too long"},
        {"a body over its bytes", "POST / HTTP/1.1\r\nContent-Length: 51\r\n\r\n", Kind::Refused, 0, 413,
         "request body too large (at most 50 bytes)"},
        {"a huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", Kind::Refused, 0, 400,
         "Content-Length is not a number"},
        {"a chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Kind::Refused, 0, 411,
         "send the body with a Content-Length"},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", Kind::Refused, 0, 400,
         "more than one Content-Length"},
        {"a length that is no number", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Kind::Refused, 0, 400,
         "Content-Length is not a number"},
        {"an empty first line", "\r\nGET / HTTP/1.1\r\n\r\n", Kind::Refused, 0, 400, "empty line"},
    };
    // The length of twenty nines does not fit in 64 bits, so it is refused as no number (400),
    // while 51 is a valid number over the limit of 50 (413).
    for (const auto& c : cases) {
        for (const auto& v : {whole(c.bytes), trickled(c.bytes)}) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(v.kind, c.kind);
            if (c.kind == Kind::Complete) {
                // Length and status are compared just for the kinds that carry them; the zeros in
                // the other rows are fillers.
                EXPECT_EQ(v.length, c.length);
            }
            if (c.kind == Kind::Refused) {
                EXPECT_EQ(v.status, c.status);
                // A part of the message is enough, so the wording around it may change.
                EXPECT_NE(v.message.find(c.says), std::string::npos) << v.message;
            }
        }
    }
}

TEST(RequestFramer, StartsAfreshForTheNextRequest)
{
    RequestFramer f(small());
    // 17 bytes of request line, 19 of header, 2 of blank line and 3 of body make 41.
    EXPECT_EQ(f.examine("POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc").length, 41u);
    // One framer serves request after request. The body length of 3 from the first must not carry
    // over, or the GET would not be complete at its 18 bytes.
    f.reset();
    const auto next = f.examine("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(next.kind, Kind::Complete);
    EXPECT_EQ(next.length, 18u);
}

} // namespace
} // namespace sim::serve
