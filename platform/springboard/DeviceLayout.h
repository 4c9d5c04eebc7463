#pragma once
// DeviceLayout: installs files into a device's folder as a phone's packages would lay them
// out: an extension library as <name>.dylib with its <name>.plist filter (an XML property
// list naming the executables it loads into) under /Library/MobileSubstrate/DynamicLibraries,
// a settings pane bundle under /Library/PreferenceBundles with its Settings entry under
// /Library/PreferenceLoader/Preferences, application icons under /Applications/<id>.app, any
// other file at a device path. It knows no extension by name: names and paths are parameters.
// Every failure is an Error naming the file; a successful call leaves complete files only.
#include <filesystem>
#include <string>
#include <vector>

#include <foundation/Device.h>
#include <foundation/Result.h>

namespace springboard {

class DeviceLayout {
public:
    static constexpr const char* kPreferenceBundles = "/Library/PreferenceBundles";
    static constexpr const char* kPreferenceEntries = "/Library/PreferenceLoader/Preferences";

    explicit DeviceLayout(const platform::Device& device) : m_device(device) {}

    // Copies `library` to <name>.dylib and writes <name>.plist with Filter → Executables.
    [[nodiscard]] platform::Status installExtension(const std::filesystem::path& library, const std::string& name,
                                                    const std::vector<std::string>& executables) const;
    // Copies a settings pane: the folder "<name>.bundle" (its Info.plist, the library its
    // CFBundleExecutable names, and its other files) to /Library/PreferenceBundles/<name>.bundle,
    // then the Settings entry file that names it (a property list) into the entries folder, so
    // the entry never names a bundle that is not complete.
    [[nodiscard]] platform::Status installPreferenceBundle(const std::filesystem::path& bundleFolder,
                                                           const std::filesystem::path& entryFile) const;
    // Copies a PNG picture as the application's icon file.
    [[nodiscard]] platform::Status installIcon(const std::string& bundleId, const std::filesystem::path& picture) const;

    // Copies a file of this computer to a device path, making its folders.
    [[nodiscard]] platform::Status copyFile(const std::filesystem::path& from, const std::string& devicePath) const;
    [[nodiscard]] platform::Status writeFile(const std::string& devicePath, const std::string& bytes) const;

private:
    platform::Result<std::filesystem::path> resolved(const std::string& devicePath) const;
    const platform::Device& m_device;
};

} // namespace springboard
