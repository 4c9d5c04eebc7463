#pragma once
// BufferedSocketStream: the server's view of one connection while a worker answers a request
// that has already arrived whole. Reading gives that request's bytes and then the end, so the
// request parser never waits on the client; writing goes to the socket, each write waiting at
// most `writeTimeout` for room, so a client that stops reading cannot hold the worker longer.
#include <chrono>
#include <string>
#include <string_view>

#include <httplib.h>

namespace sim::serve {

class BufferedSocketStream final : public httplib::Stream {
public:
    BufferedSocketStream(int fd, std::string_view request, std::chrono::milliseconds writeTimeout);

    bool is_readable() const override;
    // There is room to write within the timeout, and the client is still there.
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return m_fd; }

private:
    bool waitWritable() const;

    int m_fd;
    std::string_view m_request;
    size_t m_read = 0;
    std::chrono::milliseconds m_writeTimeout;
};

} // namespace sim::serve
