#include "DuskwellLayout.h"

#include <regex>
#include <stdexcept>
#include <system_error>

#include <contract/DuskwellContract.h>

namespace sim {

void DuskwellLayout::installExtension(const std::filesystem::path& library, const std::vector<std::string>& executables) const
{
    m_layout.installExtension(library, "Duskwell", executables);
}

size_t DuskwellLayout::installBoltImages(const std::filesystem::path& assetsFolder) const
{
    static const std::regex kBolt(R"(bolt@[1-9]x\.png)");
    std::error_code ec;
    size_t copied = 0;
    for (const auto& entry : std::filesystem::directory_iterator(assetsFolder, ec)) {
        const std::string file = entry.path().filename().string();
        if (!std::regex_match(file, kBolt))
            continue;
        m_layout.copyFile(entry.path(), std::string(duskwell::kSupportFolder) + "/" + file);
        ++copied;
    }
    if (ec)
        throw std::runtime_error(assetsFolder.string() + ": " + ec.message());
    return copied;
}

size_t DuskwellLayout::installAll(const ProjectFiles& files) const
{
    installExtension(files.extensionLibrary);
    const size_t bolts = installBoltImages(files.assetsFolder);
    m_layout.installPreferenceBundle(files.paneBundle, files.paneEntry);
    return bolts;
}

} // namespace sim
