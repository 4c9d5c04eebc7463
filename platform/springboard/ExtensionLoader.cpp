/*
 * Opens the extension libraries whose filters name a given executable image. loadFor scans the
 * device's extension folder for .plist filters, matches each against the image and opens the
 * library beside it; open handles gather in m_libraries and library failures in m_errors. Symbol
 * lookups go through those handles until closeAll drops them.
 */
#include "ExtensionLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <foundation/Device.h>
#include <foundation/FileReader.h>
#include <foundation/PropertyListCodec.h>

namespace springboard {

namespace {

// A filter is a few hundred bytes; one past the limit is refused from its size unread.
platform::Result<platform::PropertyList> readFilter(const std::string& devicePath)
{
    DW_TRY_ASSIGN(const auto bytes, platform::FileReader::readDevice(devicePath, ExtensionLoader::kMaxFilterBytes));
    return platform::PropertyListCodec::read(bytes);
}

} // namespace

bool ExtensionLoader::filterNames(const platform::PropertyList& filterFile, std::string_view imageName)
{
    // A process without an image name matches no filter, not even one that lists an empty string.
    if (imageName.empty())
        return false;
    const platform::PropertyList* filter = filterFile.find("Filter");
    const platform::PropertyList* executables = filter ? filter->find("Executables") : nullptr;
    const auto* names = executables ? executables->asArray() : nullptr;
    if (!names)
        return false;
    return std::any_of(names->begin(), names->end(), [&](const platform::PropertyList& n) {
        const std::string* s = n.asString();
        return s && *s == imageName;
    });
}

size_t ExtensionLoader::loadFor(std::string_view imageName)
{
    const std::string folder = kDynamicLibraries;
    auto hostFolder = platform::Device::current().resolve(folder);
    std::error_code ec;
    if (!hostFolder || !std::filesystem::is_directory(*hostFolder, ec))
        return 0;

    std::vector<std::string> filters;
    for (const auto& entry : std::filesystem::directory_iterator(*hostFolder, ec))
        if (entry.path().extension() == ".plist")
            filters.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting makes the load order repeatable. It
    // compares bytes, so "B.plist" comes before "a.plist".
    std::sort(filters.begin(), filters.end());

    size_t opened = 0;
    for (const std::string& name : filters) {
        auto contents = readFilter(folder + "/" + name);
        if (!contents || !filterNames(*contents, imageName))
            continue;
        // Only the last extension is replaced: "a.b.plist" leads to "a.b.dylib".
        const std::string devicePath = folder + "/" + std::filesystem::path(name).stem().string() + ".dylib";
        auto library = platform::Device::current().resolve(devicePath);
        if (!library || !std::filesystem::is_regular_file(*library, ec)) {
            m_errors.push_back(devicePath + ": no such library");
            continue;
        }
        // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL
        // keeps a library's symbols out of the global scope, so symbol() has to ask each handle.
        void* handle = dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // Reading dlerror() clears it, so the text is fetched once and kept.
            const char* why = dlerror();
            m_errors.push_back(devicePath + ": " + (why ? why : "cannot be opened"));
            continue;
        }
        m_libraries.push_back({devicePath, handle});
        ++opened;
    }
    return opened;
}

void ExtensionLoader::closeAll()
{
    // Closes in reverse order of opening, so a later library goes before those opened ahead of it.
    while (!m_libraries.empty()) {
        dlclose(m_libraries.back().handle);
        m_libraries.pop_back();
    }
}

void* ExtensionLoader::symbol(const char* name) const
{
    // When several libraries define the name, the one opened first wins.
    for (auto& l : m_libraries)
        if (void* s = dlsym(l.handle, name))
            return s;
    return nullptr;
}

std::vector<std::string> ExtensionLoader::loadedLibraries() const
{
    std::vector<std::string> out;
    for (auto& l : m_libraries)
        out.push_back(l.devicePath);
    return out;
}

} // namespace springboard
