/*
 * Places files into a device's folder. Each destination passes through resolved(), which turns a
 * device path into a host path or fails with EXDEV; copyFile and writeFile then make the parent
 * folders and put the file there. The install methods check their input, build device paths from
 * it and hand the work to those two. Files placed by an earlier step stay when a later step fails.
 */
#include "DeviceLayout.h"

#include <cerrno>
#include <system_error>

#include <foundation/AtomicFile.h>
#include <foundation/FileReader.h>
#include <foundation/PropertyListCodec.h>
#include <foundation/PropertyListLimits.h>

#include "ExtensionLoader.h"
#include "SBIconCatalog.h"

namespace springboard {

using platform::fail;
using platform::Result;
using platform::Status;

Result<std::filesystem::path> DeviceLayout::resolved(const std::string& devicePath) const
{
    auto host = m_device.resolve(devicePath);
    if (!host)
        return fail(devicePath + ": outside the device", EXDEV);
    return std::move(*host);
}

Status DeviceLayout::copyFile(const std::filesystem::path& from, const std::string& devicePath) const
{
    DW_TRY_ASSIGN(const auto to, resolved(devicePath));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(from, ec))
        return fail(from.string() + ": no such file", ENOENT);
    std::filesystem::create_directories(to.parent_path(), ec);
    if (ec)
        return fail(to.parent_path().string() + ": " + ec.message(), ec.value());
    // Through a temporary name, so a library that a process has open is replaced, not
    // overwritten under it, and a reader never sees half a file.
    auto partial = to;
    // The suffix goes after the whole name, "Foo.dylib" giving "Foo.dylib.partial" in the same
    // folder, so the rename stays within one folder.
    partial += ".partial";
    std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec)
        std::filesystem::rename(partial, to, ec);
    if (ec) {
        // remove() overwrites ec, so the code of the failed copy or rename is saved first.
        const int code = ec.value();
        std::filesystem::remove(partial, ec);
        return fail(devicePath + ": cannot copy " + from.string(), code);
    }
    return {};
}

Status DeviceLayout::writeFile(const std::string& devicePath, const std::string& bytes) const
{
    DW_TRY_ASSIGN(const auto to, resolved(devicePath));
    std::error_code ec;
    std::filesystem::create_directories(to.parent_path(), ec);
    if (auto written = platform::AtomicFile::replace(to, bytes); !written) {
        // These two codes keep the message of the replacement itself; other failures get a general
        // one. The code is passed on either way.
        if (written.error().code == EISDIR || written.error().code == EINVAL)
            return fail(devicePath + ": " + written.error().message, written.error().code);
        return fail(devicePath + ": cannot be written", written.error().code);
    }
    return {};
}

Status DeviceLayout::installExtension(const std::filesystem::path& library, const std::string& name,
                                      const std::vector<std::string>& executables) const
{
    // The name becomes a file name in the extensions folder; a slash would lead into another
    // folder.
    if (name.empty() || name.find('/') != std::string::npos)
        return fail("'" + name + "' is no extension name", EINVAL);
    const std::string folder = ExtensionLoader::kDynamicLibraries;
    platform::PropertyList::Array names(executables.begin(), executables.end());
    platform::PropertyList filter(platform::PropertyList::Dictionary{
        {"Filter", platform::PropertyList(platform::PropertyList::Dictionary{{"Executables", platform::PropertyList(names)}})},
    });
    auto xml = platform::PropertyListCodec::write(filter, platform::PropertyListCodec::Format::XML);
    if (!xml)
        return fail(name + ".plist: the filter cannot be encoded", xml.error().code);
    // The loader starts from the .plist filters, so the library goes in first: a new filter never
    // appears before its library. The filter is already encoded by now, so an encoding failure
    // leaves the device untouched.
    DW_TRY(copyFile(library, folder + "/" + name + ".dylib"));
    return writeFile(folder + "/" + name + ".plist", *xml);
}

namespace {

Result<platform::PropertyList> readPropertyListFile(const std::filesystem::path& file)
{
    DW_TRY_ASSIGN(const auto bytes, platform::FileReader::readHost(file, platform::PropertyListLimits::maxBytes));
    return platform::PropertyListCodec::read(bytes);
}

// Accepts a single path component that can name a file: "Pane" passes, while "", ".", ".." and
// "a/b" do not.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

Status DeviceLayout::installPreferenceBundle(const std::filesystem::path& bundleFolder, const std::filesystem::path& entryFile) const
{
    std::error_code ec;
    const std::string bundleName = bundleFolder.filename().string();
    // A path with a trailing slash has an empty last component, hence no extension, and is refused
    // here too.
    if (!std::filesystem::is_directory(bundleFolder, ec) || bundleFolder.extension() != ".bundle")
        return fail(bundleFolder.string() + ": no bundle folder", ENOENT);
    const auto info = readPropertyListFile(bundleFolder / "Info.plist");
    // An unreadable Info.plist, a missing key and a value that is no string all end as an empty
    // name, so the one check below covers them.
    const platform::PropertyList* executable = info ? info->find("CFBundleExecutable") : nullptr;
    const std::string library = executable && executable->asString() ? *executable->asString() : std::string();
    if (!isPlainFileName(library))
        return fail((bundleFolder / "Info.plist").string() + ": no CFBundleExecutable naming the bundle's library", EINVAL);
    if (!std::filesystem::is_regular_file(bundleFolder / library, ec))
        return fail((bundleFolder / library).string() + ": no such file", ENOENT);
    // The last check before copying starts: a bad bundle or entry file is refused with nothing
    // written.
    if (entryFile.extension() != ".plist" || !readPropertyListFile(entryFile))
        return fail(entryFile.string() + ": no Settings entry (a property list file)", EINVAL);

    const std::string folder = std::string(kPreferenceBundles) + "/" + bundleName;
    for (const auto& entry : std::filesystem::directory_iterator(bundleFolder, ec)) {
        const std::string file = entry.path().filename().string();
        // Subfolders and names that start with a dot are left out; the copy does not descend.
        if (file.starts_with(".") || !entry.is_regular_file(ec))
            continue;
        DW_TRY(copyFile(entry.path(), folder + "/" + file));
    }
    // If the folder cannot be opened, the iterator starts at its end and the loop makes no pass;
    // only ec tells this from an empty folder.
    if (ec)
        return fail(bundleFolder.string() + ": " + ec.message(), ec.value());
    return copyFile(entryFile, std::string(kPreferenceEntries) + "/" + entryFile.filename().string());
}

Status DeviceLayout::installIcon(const std::string& bundleId, const std::filesystem::path& picture) const
{
    // The identifier becomes part of a device path. Two dots are refused anywhere in it, so "a..b"
    // fails as well.
    if (bundleId.empty() || bundleId.find('/') != std::string::npos || bundleId.find("..") != std::string::npos)
        return fail("'" + bundleId + "' is no bundle identifier", EINVAL);
    return copyFile(picture, SBIconCatalog::pictureFileFor(bundleId));
}

} // namespace springboard
