/*
 * Follows a settings entry to its bundle, opens the bundle's library and makes controllers from
 * the class found there. load() goes step by step, each file naming the next: entry, Info.plist,
 * executable, class. The current device must be set first, because device paths are resolved
 * through it. openRootController() builds on makeController() and adds the loading of the
 * specifier list.
 */
#include "PaneBundle.h"

#include <dlfcn.h>

#include <cerrno>
#include <system_error>

#include <foundation/Device.h>
#include <foundation/PropertyListFile.h>
#include <runtime/MessageSend.h>
#include <springboard/DeviceLayout.h>

namespace sim {

namespace {

using platform::PropertyList;

using platform::fail;
using platform::Result;

Result<PropertyList> readDeviceList(const std::string& devicePath)
{
    const auto host = platform::Device::current().resolve(devicePath);
    std::error_code ec;
    // Checked before reading, so that a missing file is told apart from one that does not parse.
    if (!host || !std::filesystem::is_regular_file(*host, ec))
        return fail(devicePath + ": no such file", ENOENT);
    auto list = platform::PropertyListFile::read(devicePath);
    if (!list)
        return fail(devicePath + ": not a property list", EILSEQ);
    if (!list->asDictionary())
        return fail(devicePath + ": not a dictionary", EILSEQ);
    return std::move(*list);
}

// Names from the property lists are joined into paths, so each must be a single path component.
// Separators, the two dot names and embedded zero bytes are refused, as are names over 128 bytes.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name.size() <= 128 && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A string property that must be a plain file or class name.
Result<std::string> nameIn(const PropertyList& dictionary, const char* key, const std::string& file, bool required)
{
    const PropertyList* v = dictionary.find(key);
    // Only an absent optional key gives the empty string. One that is present but malformed still
    // fails, even when it is optional.
    if (!v && !required)
        return std::string();
    if (!v || !v->asString() || !isPlainName(*v->asString()))
        return fail(file + ": \"" + key + "\" is " + (v ? "not a plain name" : "missing"), EILSEQ);
    return *v->asString();
}

} // namespace

Result<std::unique_ptr<PaneBundle>> PaneBundle::load(const std::string& entryName)
{
    if (!isPlainName(entryName))
        return fail("\"" + entryName + "\" is no Settings entry name", EINVAL);
    const std::string entryPath = std::string(springboard::DeviceLayout::kPreferenceEntries) + "/" + entryName + ".plist";
    DW_TRY_ASSIGN(const PropertyList entryFile, readDeviceList(entryPath));
    const PropertyList* entry = entryFile.find("entry");
    if (!entry || !entry->asDictionary())
        return fail(entryPath + ": no \"entry\" dictionary", EILSEQ);
    DW_TRY_ASSIGN(const std::string bundle, nameIn(*entry, "bundle", entryPath, true));
    DW_TRY_ASSIGN(const std::string controllerClass, nameIn(*entry, "detail", entryPath, false));

    // Made before the library is opened, so that a later failure return destroys it and its
    // destructor closes the handle.
    std::unique_ptr<PaneBundle> pane(new PaneBundle);
    pane->m_bundleDevicePath = std::string(springboard::DeviceLayout::kPreferenceBundles) + "/" + bundle + ".bundle";
    const std::string infoPath = pane->m_bundleDevicePath + "/Info.plist";
    DW_TRY_ASSIGN(const PropertyList info, readDeviceList(infoPath));
    DW_TRY_ASSIGN(const std::string executable, nameIn(info, "CFBundleExecutable", infoPath, true));
    // The principal class is required only when the entry names no controller class. When both are
    // given, the entry's wins.
    DW_TRY_ASSIGN(const std::string principal, nameIn(info, "NSPrincipalClass", infoPath, controllerClass.empty()));
    pane->m_className = controllerClass.empty() ? principal : controllerClass;

    const std::string libraryPath = pane->m_bundleDevicePath + "/" + executable;
    const auto library = platform::Device::current().resolve(libraryPath);
    std::error_code ec;
    if (!library || !std::filesystem::is_regular_file(*library, ec))
        return fail(libraryPath + ": no such file", ENOENT);
    // RTLD_NOW makes an unresolved symbol fail here, with a reason, instead of at its first call.
    // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded later.
    pane->m_handle = dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pane->m_handle) {
        const char* why = dlerror();
        return fail(libraryPath + ": cannot be loaded: " + (why ? why : "unknown reason"), ENOEXEC);
    }
    pane->m_class = objc_getClass(pane->m_className.c_str());
    // The class must also answer the list-loading method, its own or inherited, so a class of
    // another sort is refused at load time.
    if (!pane->m_class || !class_getInstanceMethod(pane->m_class, sel_registerName("loadSpecifiersFromPlistName:target:")))
        return fail(libraryPath + ": defines no list controller class " + pane->m_className, ENOEXEC);
    return pane;
}

PaneBundle::~PaneBundle()
{
    // The handle is null when load() failed before or at dlopen.
    if (m_handle)
        dlclose(m_handle);
}

Result<rt::Ref<PRXRootListController>> PaneBundle::openRootController() const
{
    rt::Ref<PRXRootListController> root = rt::ref_cast<PRXRootListController>(makeController());
    if (!root)
        return fail(className() + ": init answered no root list controller", ENOEXEC);
    // Sent for its effect, the answer being dropped: the error read next tells how this loading
    // went.
    rt::send<Id>(root.get(), DW_SEL("specifiers"));
    if (std::string error = root->specifierError(); !error.empty()) {
        // The list names its file by where this machine keeps it; the device path is the one
        // to look for on the phone.
        const std::string folder = root->bundlePath().string() + "/";
        // With the folder "/tmp/d/P.bundle/", the error "/tmp/d/P.bundle/Root.plist: bad" keeps
        // "Root.plist: bad" behind the device path. An error that starts otherwise is passed on
        // unchanged.
        if (error.starts_with(folder))
            error = m_bundleDevicePath + "/" + error.substr(folder.size());
        return fail(error, EILSEQ);
    }
    return root;
}

rt::Ref<PSListController> PaneBundle::makeController() const
{
    // Both messages go through the run-time because the class is known only by name, once the
    // library is open.
    Id made = rt::send<Id>(m_class, DW_SEL("alloc"));
    Id controller = rt::send<Id>(made.get(), DW_SEL("init"));
    return rt::ref_cast<PSListController>(controller);
}

} // namespace sim
