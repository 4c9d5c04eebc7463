// The project laid into a device: the extension under its own name for SpringBoard, only the
// bolt images into the extension's support folder, and the whole project at once.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <contract/DuskwellContract.h>
#include <foundation/PropertyListCodec.h>
#include <layout/DuskwellLayout.h>
#include <springboard/ExtensionLoader.h>

#include "tests/unit/foundation/TempDevice.h"

namespace {

// The source tree lives inside the device's own root, so one temporary folder holds both the files
// to install and the places they land. Tests build the tree with write, run a layout, and read the
// result back by device path.
class Layout : public TempDevice {
protected:
    std::filesystem::path source() const { return root() / "source"; }
    void write(const std::string& name, const std::string& bytes) const
    {
        // An ofstream does not create folders, and names such as
        // lib/DuskwellPrefs.bundle/Info.plist are nested. The temporary stream on the next line is
        // destroyed at the end of its statement, so the file is flushed and closed before an
        // install reads it.
        std::filesystem::create_directories((source() / name).parent_path());
        std::ofstream(source() / name, std::ios::binary) << bytes;
    }
    sim::DuskwellLayout layout() const { return sim::DuskwellLayout(platform::Device::current()); }
    static std::string support(const std::string& file) { return std::string(duskwell::kSupportFolder) + "/" + file; }
};

TEST_F(Layout, InstallsTheExtensionAsDuskwellForSpringBoard)
{
    // The source is called libDuskwell.so and the installed copy Duskwell.dylib, so the test
    // covers the renaming as well as the bytes.
    write("libDuskwell.so", "library bytes");
    ASSERT_TRUE(layout().installExtension(source() / "libDuskwell.so"));

    EXPECT_EQ(contents("/Library/MobileSubstrate/DynamicLibraries/Duskwell.dylib"), "library bytes");
    auto filter = platform::PropertyListCodec::read(contents("/Library/MobileSubstrate/DynamicLibraries/Duskwell.plist"));
    ASSERT_TRUE(filter);
    EXPECT_TRUE(springboard::ExtensionLoader::filterNames(*filter, "SpringBoard"));
    EXPECT_FALSE(springboard::ExtensionLoader::filterNames(*filter, "Preferences"));
}

TEST_F(Layout, CopiesOnlyTheBoltImages)
{
    write("bolt@2x.png", "two");
    write("bolt@3x.png", "three");
    // This name starts with bolt but does not end in .png, and the next ends in .png but does not
    // start with bolt. A match on one end alone would copy a third file and break the count of 2.
    write("bolt.png.orig", "no");
    write("other@2x.png", "no");
    EXPECT_EQ(layout().installBoltImages(source()), 2u);
    EXPECT_EQ(contents(support("bolt@2x.png")), "two");
    EXPECT_EQ(contents(support("bolt@3x.png")), "three");
    EXPECT_FALSE(std::filesystem::exists(hostPath(support("other@2x.png"))));
    EXPECT_FALSE(std::filesystem::exists(hostPath(support("bolt.png.orig"))));
}

TEST_F(Layout, TheProjectsBoltImagesInstall)
{
    // An error becomes 0 through valueOr and fails the comparison. The bound is a minimum, so the
    // project can gain further images without changing this test.
    EXPECT_GE(layout().installBoltImages(DW_ASSETS).valueOr(0), 2u);
    EXPECT_TRUE(std::filesystem::is_regular_file(hostPath(support("bolt@2x.png"))));
}

TEST_F(Layout, InstallsTheWholeProjectOrNamesTheMissingFile)
{
    write("lib/libDuskwell.so", "library");
    write("share/bolt@2x.png", "two");
    write("lib/DuskwellPrefs.bundle/Info.plist",
          *platform::PropertyListCodec::write(platform::PropertyList(platform::PropertyList::Dictionary{
                                                  {"CFBundleExecutable", platform::PropertyList("DuskwellPrefs")}}),
                                              platform::PropertyListCodec::Format::XML));
    write("lib/DuskwellPrefs.bundle/DuskwellPrefs", "pane library");
    write("lib/DuskwellPrefs.plist", *platform::PropertyListCodec::write(platform::PropertyList(platform::PropertyList::Dictionary{}),
                                                                         platform::PropertyListCodec::Format::XML));
    sim::ProjectFiles files{source() / "lib/libDuskwell.so", source() / "share", source() / "lib/DuskwellPrefs.bundle",
                            source() / "lib/DuskwellPrefs.plist"};

    // The count is 1 for the single image in share, although the library, the bundle and its entry
    // are installed by the same call.
    EXPECT_EQ(layout().installAll(files), 1u);
    EXPECT_EQ(contents("/Library/MobileSubstrate/DynamicLibraries/Duskwell.dylib"), "library");
    EXPECT_EQ(contents(support("bolt@2x.png")), "two");
    EXPECT_EQ(contents("/Library/PreferenceBundles/DuskwellPrefs.bundle/DuskwellPrefs"), "pane library");
    EXPECT_TRUE(std::filesystem::is_regular_file(hostPath("/Library/PreferenceLoader/Preferences/DuskwellPrefs.plist")));

    // Only the library path changes, so the refusal has one possible cause. The files of the first
    // run are still on the device, so nothing here tells what a refused run leaves behind.
    files.extensionLibrary = source() / "lib/missing.so";
    const auto refused = layout().installAll(files);
    ASSERT_FALSE(refused) << "a missing library was laid out";
    EXPECT_NE(refused.error().message.find("missing.so"), std::string::npos) << refused.error().message;
}

} // namespace
