#include "DeviceLayout.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <foundation/PropertyListCodec.h>

#include "ExtensionLoader.h"
#include "SBIconCatalog.h"

namespace springboard {

std::filesystem::path DeviceLayout::resolved(const std::string& devicePath) const
{
    auto host = m_device.resolve(devicePath);
    if (!host)
        throw std::runtime_error(devicePath + ": outside the device");
    return *host;
}

void DeviceLayout::copyFile(const std::filesystem::path& from, const std::string& devicePath) const
{
    const auto to = resolved(devicePath);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(from, ec))
        throw std::runtime_error(from.string() + ": no such file");
    std::filesystem::create_directories(to.parent_path(), ec);
    if (ec)
        throw std::runtime_error(to.parent_path().string() + ": " + ec.message());
    // Through a temporary name, so a library that a process has open is replaced, not
    // overwritten under it, and a reader never sees half a file.
    auto partial = to;
    partial += ".partial";
    std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec)
        std::filesystem::rename(partial, to, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        throw std::runtime_error(devicePath + ": cannot copy " + from.string());
    }
}

void DeviceLayout::writeFile(const std::string& devicePath, const std::string& bytes) const
{
    const auto to = resolved(devicePath);
    std::error_code ec;
    std::filesystem::create_directories(to.parent_path(), ec);
    auto partial = to;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error(devicePath + ": cannot be written");
    }
    std::filesystem::rename(partial, to, ec);
    if (ec)
        throw std::runtime_error(devicePath + ": " + ec.message());
}

void DeviceLayout::installExtension(const std::filesystem::path& library, const std::string& name,
                                    const std::vector<std::string>& executables) const
{
    if (name.empty() || name.find('/') != std::string::npos)
        throw std::runtime_error("'" + name + "' is no extension name");
    const std::string folder = ExtensionLoader::kDynamicLibraries;
    platform::PropertyList::Array names(executables.begin(), executables.end());
    platform::PropertyList filter(platform::PropertyList::Dictionary{
        {"Filter", platform::PropertyList(platform::PropertyList::Dictionary{{"Executables", platform::PropertyList(names)}})},
    });
    auto xml = platform::PropertyListCodec::write(filter, platform::PropertyListCodec::Format::XML);
    if (!xml)
        throw std::runtime_error(name + ".plist: the filter cannot be encoded");
    copyFile(library, folder + "/" + name + ".dylib");
    writeFile(folder + "/" + name + ".plist", *xml);
}

namespace {

std::optional<platform::PropertyList> readPropertyListFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return platform::PropertyListCodec::read(bytes.str());
}

bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

void DeviceLayout::installPreferenceBundle(const std::filesystem::path& bundleFolder, const std::filesystem::path& entryFile) const
{
    std::error_code ec;
    const std::string bundleName = bundleFolder.filename().string();
    if (!std::filesystem::is_directory(bundleFolder, ec) || bundleFolder.extension() != ".bundle")
        throw std::runtime_error(bundleFolder.string() + ": no bundle folder");
    const auto info = readPropertyListFile(bundleFolder / "Info.plist");
    const platform::PropertyList* executable = info ? info->find("CFBundleExecutable") : nullptr;
    if (!executable || !executable->asString() || !isPlainFileName(*executable->asString()))
        throw std::runtime_error((bundleFolder / "Info.plist").string() + ": no CFBundleExecutable naming the bundle's library");
    if (!std::filesystem::is_regular_file(bundleFolder / *executable->asString(), ec))
        throw std::runtime_error((bundleFolder / *executable->asString()).string() + ": no such file");
    if (entryFile.extension() != ".plist" || !readPropertyListFile(entryFile))
        throw std::runtime_error(entryFile.string() + ": no Settings entry (a property list file)");

    const std::string folder = std::string(kPreferenceBundles) + "/" + bundleName;
    for (const auto& entry : std::filesystem::directory_iterator(bundleFolder, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with(".") || !entry.is_regular_file(ec))
            continue;
        copyFile(entry.path(), folder + "/" + file);
    }
    if (ec)
        throw std::runtime_error(bundleFolder.string() + ": " + ec.message());
    copyFile(entryFile, std::string(kPreferenceEntries) + "/" + entryFile.filename().string());
}

void DeviceLayout::installIcon(const std::string& bundleId, const std::filesystem::path& picture) const
{
    if (bundleId.empty() || bundleId.find('/') != std::string::npos || bundleId.find("..") != std::string::npos)
        throw std::runtime_error("'" + bundleId + "' is no bundle identifier");
    copyFile(picture, SBIconCatalog::pictureFileFor(bundleId));
}

} // namespace springboard
