/*
 * Fills a device folder through DeviceLayout: the extension library first, then the bolt images
 * one by one, then the settings pane, with the number of images copied handed back as the result.
 */
#include "DuskwellLayout.h"

#include <regex>
#include <system_error>

#include <contract/DuskwellContract.h>

namespace sim {

platform::Status DuskwellLayout::installExtension(const std::filesystem::path& library, const std::vector<std::string>& executables) const
{
    return m_layout.installExtension(library, "Duskwell", executables);
}

platform::Result<size_t> DuskwellLayout::installBoltImages(const std::filesystem::path& assetsFolder) const
{
    static const std::regex kBolt(R"(bolt@[1-9]x\.png)");
    std::error_code ec;
    size_t copied = 0;
    for (const auto& entry : std::filesystem::directory_iterator(assetsFolder, ec)) {
        const std::string file = entry.path().filename().string();
        if (!std::regex_match(file, kBolt))
            continue;
        DW_TRY(m_layout.copyFile(entry.path(), std::string(duskwell::kSupportFolder) + "/" + file));
        ++copied;
    }
    // A folder that cannot be opened gives an empty loop and leaves its error here.
    if (ec)
        return platform::fail(assetsFolder.string() + ": " + ec.message(), ec.value());
    return copied;
}

platform::Result<size_t> DuskwellLayout::installAll(const ProjectFiles& files) const
{
    DW_TRY(installExtension(files.extensionLibrary));
    DW_TRY_ASSIGN(const size_t bolts, installBoltImages(files.assetsFolder));
    DW_TRY(m_layout.installPreferenceBundle(files.paneBundle, files.paneEntry));
    return bolts;
}

} // namespace sim
