/*
 * Serves reads from a request held in memory and sends writes straight to the socket. read() moves
 * a cursor through a view, so the bytes behind it must outlive the stream, while write() and
 * is_writable() share waitWritable() for the timed wait. The descriptor is used here but not
 * closed.
 */
#include "BufferedSocketStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sim::serve {

namespace {

void describe(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    // For a family other than IPv4 or IPv6 the ip becomes empty and the port keeps its value.
    ip = text;
}

} // namespace

BufferedSocketStream::BufferedSocketStream(int fd, std::string_view request, std::chrono::milliseconds writeTimeout)
    : m_fd(fd), m_request(request), m_writeTimeout(writeTimeout)
{
}

bool BufferedSocketStream::is_readable() const { return m_read < m_request.size(); }

ssize_t BufferedSocketStream::read(char* ptr, size_t size)
{
    // m_read never passes the request's size, so the subtraction cannot wrap; once all is read, n
    // is 0, which marks the end.
    const size_t n = std::min(size, m_request.size() - m_read);
    std::memcpy(ptr, m_request.data() + m_read, n);
    m_read += n;
    return static_cast<ssize_t>(n);
}

bool BufferedSocketStream::waitWritable() const
{
    pollfd p{m_fd, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, static_cast<int>(m_writeTimeout.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // poll can report room together with an error or a hang-up, and then the socket counts as
        // not writable.
        return ready > 0 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
    }
}

bool BufferedSocketStream::is_writable() const
{
    if (!waitWritable())
        return false;
    // A client that has closed its end reads as the end of the stream; anything else it sent
    // (a next request) waits in the socket for later.
    char byte;
    // Peeking leaves the byte in the socket, and MSG_DONTWAIT keeps a client that is merely quiet
    // from blocking the call.
    const ssize_t n = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

ssize_t BufferedSocketStream::write(const char* ptr, size_t size)
{
    for (;;) {
        // Sends first and waits only when the socket's buffer is full. The result may be less than
        // size. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
        const ssize_t n = ::send(m_fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !waitWritable())
            return -1;
    }
}

void BufferedSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        describe(address, ip, port);
}

void BufferedSocketStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        describe(address, ip, port);
}

} // namespace sim::serve
