/*
 * Creates a uniquely named folder and ties its removal to one object in one process. The path and
 * the owner's process id travel together: a move hands both over and leaves the source empty, and
 * removal does nothing unless the path is set and the id is that of the running process.
 */
#include "TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace platform {

std::filesystem::path TemporaryFolder::base()
{
    const char* dir = std::getenv("TMPDIR");
    std::error_code ec;
    if (dir && *dir == '/' && std::filesystem::is_directory(dir, ec))
        return dir;
    return "/tmp";
}

Result<TemporaryFolder> TemporaryFolder::make(std::string_view prefix)
{
    if (prefix.empty() || prefix.find('/') != std::string_view::npos)
        return fail("'" + std::string(prefix) + "' is no folder name", EINVAL);
    // mkdtemp overwrites the six X's in place, so afterwards the string holds the real name.
    std::string pattern = (base() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return fail("cannot make a folder in " + base().string() + ": " + std::strerror(errno), errno);
    TemporaryFolder folder;
    std::error_code ec;
    auto canonical = std::filesystem::canonical(pattern, ec);
    // Symbolic links are resolved where possible; otherwise the path stays as it was made.
    folder.m_path = ec ? std::filesystem::path(pattern) : canonical;
    folder.m_owner = static_cast<int>(::getpid());
    return folder;
}

TemporaryFolder::~TemporaryFolder() { remove(); }

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_owner(std::exchange(other.m_owner, 0))
{
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept
{
    if (this != &other) {
        // The folder held so far is deleted before the new one is taken over.
        remove();
        m_path = std::exchange(other.m_path, {});
        m_owner = std::exchange(other.m_owner, 0);
    }
    return *this;
}

std::filesystem::path TemporaryFolder::keep()
{
    m_owner = 0;
    return std::exchange(m_path, {});
}

void TemporaryFolder::remove() noexcept
{
    if (m_path.empty() || m_owner != static_cast<int>(::getpid()))
        return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
    m_path.clear();
}

} // namespace platform
