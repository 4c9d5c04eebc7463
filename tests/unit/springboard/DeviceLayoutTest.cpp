/*
 * Installs files into a temporary device through DeviceLayout and reads them back from the host's
 * disk. The tests write their input to a source folder beside the device, install from there, and
 * compare the bytes, the filter's format and its parsed content. The written filter is also given
 * to the extension loader's own matching, so that writer and reader are held to the same form.
 * Failures are judged by their message text.
 */
#include <fstream>
#include <sstream>

#include <foundation/PropertyListCodec.h>
#include <springboard/ExtensionLoader.h>

#include "HostFixture.h"

namespace {

using springboard::DeviceLayout;
using platform::PropertyList;

// Reads in binary so that no byte is translated; a file that cannot be opened gives an empty
// string, not an error.
std::string contentsOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Creates the parent folders first, because an output stream does not, and replaces any earlier
// content, which is how the reinstall test changes its source.
void write(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class Layout : public HostFixture {
protected:
    std::filesystem::path onHost(const std::string& devicePath) const { return *device().resolve(devicePath); }
    // A sibling of the device's root, the root's name with "-source" added, so inputs lie outside
    // the device and need their own removal in TearDown.
    std::filesystem::path source() const { return root().parent_path() / (root().filename().string() + "-source"); }
    void TearDown() override
    {
        // With an error code, remove_all reports a failure there and does not throw, so the base
        // class's teardown still runs.
        std::error_code ec;
        std::filesystem::remove_all(source(), ec);
        HostFixture::TearDown();
    }
};

TEST_F(Layout, InstallsTheLibraryWithAnXmlFilterNamingItsExecutables)
{
    write(source() / "libThing.so", "library bytes");
    ASSERT_TRUE(DeviceLayout(device()).installExtension(source() / "libThing.so", "Thing", {"SpringBoard", "Preferences"}));

    EXPECT_EQ(contentsOf(onHost("/Library/MobileSubstrate/DynamicLibraries/Thing.dylib")), "library bytes");
    const std::string xml = contentsOf(onHost("/Library/MobileSubstrate/DynamicLibraries/Thing.plist"));
    EXPECT_EQ(platform::PropertyListCodec::formatOf(xml), platform::PropertyListCodec::Format::XML);
    auto filter = platform::PropertyListCodec::read(xml);
    ASSERT_TRUE(filter);
    const PropertyList expected(PropertyList::Dictionary{
        {"Filter", PropertyList(PropertyList::Dictionary{{"Executables", PropertyList(PropertyList::Array{"SpringBoard", "Preferences"})}})}});
    // Compares the whole parsed list, so an extra key or another order of the names would fail as
    // well.
    EXPECT_EQ(*filter, expected);
    EXPECT_TRUE(springboard::ExtensionLoader::filterNames(*filter, "SpringBoard"));
    EXPECT_TRUE(springboard::ExtensionLoader::filterNames(*filter, "Preferences"));
}

TEST_F(Layout, ReinstallingReplacesTheLibrary)
{
    write(source() / "lib.so", "first");
    ASSERT_TRUE(DeviceLayout(device()).installExtension(source() / "lib.so", "Thing", {"SpringBoard", "Preferences"}));
    write(source() / "lib.so", "second");
    ASSERT_TRUE(DeviceLayout(device()).installExtension(source() / "lib.so", "Thing", {"SpringBoard"}));
    EXPECT_EQ(contentsOf(onHost("/Library/MobileSubstrate/DynamicLibraries/Thing.dylib")), "second");
    // No partly written copy may stay beside the finished library.
    EXPECT_FALSE(std::filesystem::exists(onHost("/Library/MobileSubstrate/DynamicLibraries/Thing.dylib.partial")));
}

TEST_F(Layout, FailuresNameTheFile)
{
    DeviceLayout layout(device());
    // Turns a success into "no error", so a call that unexpectedly succeeds fails the text search
    // below.
    auto message = [](const platform::Status& s) { return s ? std::string("no error") : s.error().message; };
    EXPECT_NE(message(layout.installExtension(source() / "missing.so", "Missing", {"SpringBoard"})).find("missing.so"), std::string::npos);
    EXPECT_NE(message(layout.writeFile("/../outside", "x")).find("outside the device"), std::string::npos);
    EXPECT_NE(message(layout.installIcon("../escape", source() / "x.png")).find("no bundle identifier"), std::string::npos);
    EXPECT_NE(message(layout.installExtension(source() / "x", "a/b", {})).find("no extension name"), std::string::npos);
    // The path with ".." would have landed beside the root; this checks that the refusal also
    // wrote nothing there.
    EXPECT_FALSE(std::filesystem::exists(root().parent_path() / "outside"));
}

} // namespace
