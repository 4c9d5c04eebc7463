/*
 * Closes an owned descriptor when its holder is destroyed, refilled or told to close, and marks a
 * holder that gave its descriptor up with -1.
 */
#include "FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace platform {

FileDescriptor::~FileDescriptor() { reset(); }

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other)
        reset(std::exchange(other.m_fd, -1));
    return *this;
}

// Passing the number already held keeps it open.
void FileDescriptor::reset(int fd) noexcept
{
    // Linux releases the descriptor even when close fails, so it is never closed twice.
    if (m_fd >= 0 && m_fd != fd)
        ::close(m_fd);
    m_fd = fd;
}

int FileDescriptor::release() noexcept { return std::exchange(m_fd, -1); }

Status FileDescriptor::close()
{
    // Emptied first, so the destructor does not close it again after a failure.
    const int fd = std::exchange(m_fd, -1);
    if (fd >= 0 && ::close(fd) != 0)
        return fail(std::strerror(errno), errno);
    return {};
}

} // namespace platform
