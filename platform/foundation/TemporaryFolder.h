#pragma once
// TemporaryFolder: a fresh, empty folder of its own (mode rwx------) in the temporary directory
// ($TMPDIR when it names a folder, /tmp otherwise), removed with all it holds when the owner
// goes. Only the process that made it removes it: a child that inherits the owner through fork
// and ends leaves the folder to its parent. keep() gives the folder up, so it stays.
#include <filesystem>
#include <string_view>

#include "Result.h"

namespace platform {

class TemporaryFolder {
public:
    // PREFIX names the folder ("PREFIX-XXXXXX"); it must be a plain name.
    [[nodiscard]] static Result<TemporaryFolder> make(std::string_view prefix);
    // Where temporary folders go.
    [[nodiscard]] static std::filesystem::path base();

    TemporaryFolder() = default;
    ~TemporaryFolder();
    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    // Leaves the folder where it is; answers its path.
    std::filesystem::path keep();

private:
    void remove() noexcept;

    std::filesystem::path m_path;
    int m_owner = 0; // the process that made it
};

} // namespace platform
