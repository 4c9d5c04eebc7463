#pragma once
// FileDescriptor: the one owner of an open file descriptor. It closes the descriptor when it
// goes, when it is given another, or when asked (close() then says whether the close worked,
// which matters for a file just written). It cannot be copied; moving hands the descriptor on.
// An empty owner holds -1.
#include "Result.h"

namespace platform {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    explicit operator bool() const { return valid(); }

    // Closes what it holds and takes `fd`.
    void reset(int fd = -1) noexcept;
    // Gives the descriptor up without closing it.
    [[nodiscard]] int release() noexcept;
    // Closes now; fails with close's errno. Empty afterwards either way.
    Status close();

private:
    int m_fd = -1;
};

} // namespace platform
