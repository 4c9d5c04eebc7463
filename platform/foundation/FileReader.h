#pragma once
// FileReader: the one way files are read whole, always within a byte limit. A file larger than
// the limit is refused from its size before any of it is read, and a file that grows while it
// is read is never taken in past one byte over the limit, so a huge or endless file costs no
// more memory than the limit. Only regular files are read; a FIFO or a device is neither opened
// for waiting nor read.
//
// Device paths ("/var/mobile/...") are opened beneath the device's folder by the kernel
// (Device::openBeneathRoot), so no "..", link or link swapped in meanwhile reads outside it.
// readHost is for the few files that are not the phone's: the scenario files and the project's
// own files that are laid into a device.
//
// Failures carry the errno: ENOENT (missing), EISDIR (a folder), EINVAL (another kind of file),
// EFBIG (over the limit, the message says the limit), or what open or read answered.
#include <cstddef>
#include <filesystem>
#include <string>

#include "FileDescriptor.h"
#include "Result.h"

namespace platform {

class FileReader {
public:
    [[nodiscard]] static Result<std::string> readDevice(const std::string& devicePath, std::size_t maxBytes);
    [[nodiscard]] static Result<std::string> readHost(const std::filesystem::path& path, std::size_t maxBytes);
    // What is left of an open descriptor, which must be a regular file.
    [[nodiscard]] static Result<std::string> read(const FileDescriptor& fd, std::size_t maxBytes);
};

} // namespace platform
