#include "PictureFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <foundation/AtomicFile.h>

namespace render {

namespace {

// A picture replaces a regular file or nothing: a rename over a FIFO, a device or a socket
// (or a link to one) would put a PNG where something else lives.
platform::Status refuseSpecialTarget(const std::filesystem::path& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return {}; // nothing there yet, or a dangling link the rename replaces
    if (S_ISDIR(st.st_mode))
        return PictureFile::failure(target, "it is a directory", EISDIR);
    if (!S_ISREG(st.st_mode))
        return PictureFile::failure(target, "it exists and is not a regular file", EINVAL);
    return {};
}

platform::Status checkName(const std::filesystem::path& target)
{
    if (target.empty() || !target.has_filename())
        return PictureFile::failure(target, "not a file name");
    return refuseSpecialTarget(target);
}

// Whether a file can be made beside the target, tried the way the replace will make its own.
platform::Status probeFolder(const std::filesystem::path& target)
{
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return PictureFile::failure(target, std::strerror(error), error);
    }
    ::close(fd);
    ::unlink(temp.c_str());
    return {};
}

} // namespace

platform::Error PictureFile::failure(const std::filesystem::path& target, const std::string& reason, int code)
{
    return platform::fail("cannot write " + target.string() + ": " + reason, code);
}

platform::Result<PictureFile> PictureFile::open(std::filesystem::path target)
{
    DW_TRY(checkName(target));
    DW_TRY(probeFolder(target));
    return PictureFile(std::move(target));
}

platform::Status PictureFile::write(const std::filesystem::path& target, std::string_view bytes)
{
    DW_TRY(checkName(target));
    if (platform::AtomicFile::replace(target, bytes))
        return {};
    const int error = errno;
    DW_TRY(refuseSpecialTarget(target)); // the reason in words, when something else moved in
    return failure(target, std::strerror(error), error);
}

platform::Status PictureFile::commit()
{
    const std::string bytes = std::move(m_bytes);
    m_bytes.clear();
    return write(m_target, bytes);
}

} // namespace render
