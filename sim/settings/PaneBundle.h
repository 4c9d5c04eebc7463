#pragma once
// PaneBundle: a settings pane as the Settings app finds it on the current device. Its entry
// (/Library/PreferenceLoader/Preferences/<entry>.plist) holds an "entry" dictionary naming the
// bundle ("bundle") and the controller class ("detail"); the bundle is the folder
// /Library/PreferenceBundles/<bundle>.bundle, whose Info.plist names the library
// (CFBundleExecutable) and the principal class (NSPrincipalClass, used when the entry names no
// class). Loading opens that library with dlopen, which defines its classes, and finds the
// controller class by name. Every failure is an Error naming the device file and what is
// wrong with it.
//
// The library stays open for the PaneBundle's life: every object of its classes must be gone,
// and the process ended, before the PaneBundle is destroyed.
#include <filesystem>
#include <memory>
#include <string>

#include <foundation/Result.h>

#include <prefixui/PRXRootListController.h>
#include <prefixui/PSListController.h>

namespace sim {

class PaneBundle {
public:
    static constexpr const char* kDuskwellEntry = "DuskwellPrefs";

    [[nodiscard]] static platform::Result<std::unique_ptr<PaneBundle>> load(const std::string& entryName = kDuskwellEntry);
    ~PaneBundle();
    PaneBundle(const PaneBundle&) = delete;
    PaneBundle& operator=(const PaneBundle&) = delete;

    const std::string& bundleDevicePath() const { return m_bundleDevicePath; }
    const std::string& className() const { return m_className; }
    // alloc and init of the controller class through the run-time; null when init answers nil.
    rt::Ref<PSListController> makeController() const;
    // The pane open as the Settings app opens it: the controller made, a root list controller,
    // with its specifier list loaded; fails when any of that does.
    [[nodiscard]] platform::Result<rt::Ref<PRXRootListController>> openRootController() const;

private:
    PaneBundle() = default;

    std::string m_bundleDevicePath;
    std::string m_className;
    Class m_class = nullptr;
    void* m_handle = nullptr;
};

} // namespace sim
