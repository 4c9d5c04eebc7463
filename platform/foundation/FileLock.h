#pragma once
// FileLock: an exclusive advisory lock (flock) on a lock file, held while the FileLock lives.
// Processes that take the lock on one file are serialised; a process that does not ask for it
// is never held up. The lock file is made when missing (rw-r--r--), is never reached through a
// symbolic link, and stays after the lock is released: removing it would let a late comer lock
// a new file of the same name while another still holds the old one.
//
// The descriptor is closed on exec, so a program started from the holder does not keep the
// lock; a holder that executes itself again keeps it with keepAcrossExec() and the new image
// takes it over with adopt(). A process that dies in any way releases the lock with its
// descriptors.
#include <filesystem>

#include "FileDescriptor.h"

namespace platform {

class FileLock {
public:
    FileLock() = default;

    // Waits while another holds the lock. Not held when the file cannot be opened or locked;
    // error() then says why.
    static FileLock acquire(const std::filesystem::path& file);
    // Takes the lock only if nobody holds it; when another does, error() is EWOULDBLOCK.
    static FileLock tryAcquire(const std::filesystem::path& file);
    // Takes over `fd`, inherited across exec, when it is open on `file` itself, and locks it
    // without waiting (a descriptor that already holds the lock keeps it). Otherwise nothing is
    // taken and `fd` is left alone.
    static FileLock adopt(int fd, const std::filesystem::path& file);
    // Whether some process holds the lock on `file` now (false when the file does not exist).
    // The probe takes a shared lock for an instant, so a tryAcquire at that very moment may
    // fail once.
    static bool isHeld(const std::filesystem::path& file);

    bool held() const { return m_fd.valid(); }
    int error() const { return m_error; }
    // Keeps the descriptor open in the program this process executes next; answers it.
    int keepAcrossExec() const;

private:
    FileLock(FileDescriptor fd, int error) : m_fd(std::move(fd)), m_error(error) {}
    static FileLock take(const std::filesystem::path& file, bool wait);

    FileDescriptor m_fd; // closing it releases the lock
    int m_error = 0;
};

} // namespace platform
