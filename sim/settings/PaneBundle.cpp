#include "PaneBundle.h"

#include <dlfcn.h>

#include <stdexcept>
#include <system_error>

#include <foundation/Device.h>
#include <foundation/PropertyListFile.h>
#include <runtime/MessageSend.h>
#include <springboard/DeviceLayout.h>

namespace sim {

namespace {

using platform::PropertyList;

PropertyList readDeviceList(const std::string& devicePath)
{
    const auto host = platform::Device::current().resolve(devicePath);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec))
        throw std::runtime_error(devicePath + ": no such file");
    auto list = platform::PropertyListFile::read(devicePath);
    if (!list)
        throw std::runtime_error(devicePath + ": not a property list");
    if (!list->asDictionary())
        throw std::runtime_error(devicePath + ": not a dictionary");
    return std::move(*list);
}

bool isPlainName(const std::string& name)
{
    return !name.empty() && name.size() <= 128 && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A string property that must be a plain file or class name.
std::string nameIn(const PropertyList& dictionary, const char* key, const std::string& file, bool required)
{
    const PropertyList* v = dictionary.find(key);
    if (!v && !required)
        return {};
    if (!v || !v->asString() || !isPlainName(*v->asString()))
        throw std::runtime_error(file + ": \"" + key + "\" is " + (v ? "not a plain name" : "missing"));
    return *v->asString();
}

} // namespace

PaneBundle::PaneBundle(const std::string& entryName)
{
    if (!isPlainName(entryName))
        throw std::runtime_error("\"" + entryName + "\" is no Settings entry name");
    const std::string entryPath = std::string(springboard::DeviceLayout::kPreferenceEntries) + "/" + entryName + ".plist";
    const PropertyList entryFile = readDeviceList(entryPath);
    const PropertyList* entry = entryFile.find("entry");
    if (!entry || !entry->asDictionary())
        throw std::runtime_error(entryPath + ": no \"entry\" dictionary");
    const std::string bundle = nameIn(*entry, "bundle", entryPath, true);
    std::string controllerClass = nameIn(*entry, "detail", entryPath, false);

    m_bundleDevicePath = std::string(springboard::DeviceLayout::kPreferenceBundles) + "/" + bundle + ".bundle";
    const std::string infoPath = m_bundleDevicePath + "/Info.plist";
    const PropertyList info = readDeviceList(infoPath);
    const std::string executable = nameIn(info, "CFBundleExecutable", infoPath, true);
    const std::string principal = nameIn(info, "NSPrincipalClass", infoPath, controllerClass.empty());
    m_className = controllerClass.empty() ? principal : controllerClass;

    const std::string libraryPath = m_bundleDevicePath + "/" + executable;
    const auto library = platform::Device::current().resolve(libraryPath);
    std::error_code ec;
    if (!library || !std::filesystem::is_regular_file(*library, ec))
        throw std::runtime_error(libraryPath + ": no such file");
    m_handle = dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        throw std::runtime_error(libraryPath + ": cannot be loaded: " + (why ? why : "unknown reason"));
    }
    m_class = objc_getClass(m_className.c_str());
    if (!m_class || !class_getInstanceMethod(m_class, sel_registerName("loadSpecifiersFromPlistName:target:"))) {
        dlclose(m_handle);
        m_handle = nullptr;
        throw std::runtime_error(libraryPath + ": defines no list controller class " + m_className);
    }
}

PaneBundle::~PaneBundle()
{
    if (m_handle)
        dlclose(m_handle);
}

rt::Ref<PRXRootListController> PaneBundle::openRootController() const
{
    rt::Ref<PRXRootListController> root = rt::ref_cast<PRXRootListController>(makeController());
    if (!root)
        throw std::runtime_error(className() + ": init answered no root list controller");
    rt::send<Id>(root.get(), DW_SEL("specifiers"));
    if (std::string error = root->specifierError(); !error.empty()) {
        // The list names its file by where this machine keeps it; the device path is the one
        // to look for on the phone.
        const std::string folder = root->bundlePath().string() + "/";
        if (error.starts_with(folder))
            error = m_bundleDevicePath + "/" + error.substr(folder.size());
        throw std::runtime_error(error);
    }
    return root;
}

rt::Ref<PSListController> PaneBundle::makeController() const
{
    Id made = rt::send<Id>(m_class, DW_SEL("alloc"));
    Id controller = rt::send<Id>(made.get(), DW_SEL("init"));
    return rt::ref_cast<PSListController>(controller);
}

} // namespace sim
