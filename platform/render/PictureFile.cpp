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

PictureFile::PictureFile(std::filesystem::path target) : m_target(std::move(target))
{
    if (m_target.empty() || !m_target.has_filename())
        fail(m_target, "not a file name");
    std::error_code ec;
    if (std::filesystem::is_directory(m_target, ec))
        fail(m_target, "it is a directory");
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
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(m_temp.c_str());
        fail(m_target, std::strerror(renameErr));
    }
}

} // namespace render
