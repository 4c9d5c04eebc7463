#pragma once
// ExtensionLoader: loads extension libraries into a host process the way the phone's hooking
// platform does. Every "*.plist" filter file in the device's DynamicLibraries folder, taken in
// name order, whose Filter lists this process's executable under Executables has the library
// of the same name (".dylib") opened with dlopen(RTLD_NOW | RTLD_LOCAL), so its load-time
// initialisers run during load. The handles are kept until closeAll(), which closes them
// newest first; it must run only after every object and callback of theirs is gone.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <foundation/PropertyList.h>

namespace springboard {

class ExtensionLoader {
public:
    static constexpr const char* kDynamicLibraries = "/Library/MobileSubstrate/DynamicLibraries";
    // A filter file larger than this is skipped without being read.
    static constexpr std::size_t kMaxFilterBytes = 64 * 1024;

    ExtensionLoader() = default;
    ExtensionLoader(const ExtensionLoader&) = delete;
    ExtensionLoader& operator=(const ExtensionLoader&) = delete;
    ~ExtensionLoader() { closeAll(); }

    // Whether a filter file's contents name the executable `imageName`.
    static bool filterNames(const platform::PropertyList& filterFile, std::string_view imageName);

    // Loads the libraries whose filters name `imageName`; answers how many were opened.
    size_t loadFor(std::string_view imageName);
    void closeAll();

    // A symbol of the open libraries (the first that has it, in load order), or null: the
    // inspection functions an extension offers its host.
    void* symbol(const char* name) const;

    // Device paths of the open libraries, in load order.
    std::vector<std::string> loadedLibraries() const;
    // What went wrong with a library that a filter named: unreadable filters are skipped
    // without a word, as on the phone, but a library that fails to open is reported here.
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    struct Library {
        std::string devicePath;
        void* handle;
    };
    std::vector<Library> m_libraries;
    std::vector<std::string> m_errors;
};

} // namespace springboard
