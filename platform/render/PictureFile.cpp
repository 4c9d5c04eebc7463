#include "PictureFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace render {

void PictureFile::fail(const std::filesystem::path& target, const std::string& reason)
{
    throw std::runtime_error("cannot write " + target.string() + ": " + reason);
}

namespace {

// A picture replaces a regular file or nothing: a rename over a FIFO, a device or a socket
// (or a link to one) would put a PNG where something else lives.
void refuseSpecialTarget(const std::filesystem::path& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return; // nothing there yet, or a dangling link the rename replaces
    if (S_ISDIR(st.st_mode))
        PictureFile::fail(target, "it is a directory");
    if (!S_ISREG(st.st_mode))
        PictureFile::fail(target, "it exists and is not a regular file");
}

} // namespace

PictureFile::PictureFile(std::filesystem::path target) : m_target(std::move(target))
{
    if (m_target.empty() || !m_target.has_filename())
        fail(m_target, "not a file name");
    refuseSpecialTarget(m_target);
    const std::filesystem::path dir = m_target.has_parent_path() ? m_target.parent_path() : std::filesystem::path(".");
    std::string temp = (dir / ("." + m_target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        fail(m_target, std::strerror(errno));
    ::fchmod(fd, 0644);
    m_temp = temp;
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        const int err = errno;
        ::close(fd);
        ::unlink(m_temp.c_str());
        fail(m_target, std::strerror(err));
    }
}

PictureFile::~PictureFile()
{
    if (m_file) {
        std::fclose(m_file);
        ::unlink(m_temp.c_str());
    }
}

void PictureFile::write(const std::filesystem::path& target, std::string_view bytes)
{
    PictureFile file(target);
    file.append(bytes);
    file.commit();
}

void PictureFile::append(std::string_view bytes)
{
    if (!m_file)
        fail(m_target, "already closed");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        fail(m_target, std::strerror(errno));
}

void PictureFile::commit()
{
    if (!m_file)
        fail(m_target, "already closed");
    std::FILE* f = m_file;
    m_file = nullptr;
    const bool flushed = std::fflush(f) == 0;
    const int err = errno;
    const bool closed = std::fclose(f) == 0;
    if (!flushed || !closed) {
        ::unlink(m_temp.c_str());
        fail(m_target, std::strerror(flushed ? errno : err));
    }
    try {
        refuseSpecialTarget(m_target); // it may have appeared while the picture was drawn
    } catch (...) {
        ::unlink(m_temp.c_str());
        throw;
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(m_temp.c_str());
        fail(m_target, std::strerror(renameErr));
    }
}

} // namespace render
