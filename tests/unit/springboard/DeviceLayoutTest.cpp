#include <fstream>
#include <sstream>

#include <foundation/PropertyListCodec.h>
#include <springboard/ExtensionLoader.h>

#include "HostFixture.h"

namespace {

using springboard::DeviceLayout;
using platform::PropertyList;

std::string contentsOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class Layout : public HostFixture {
protected:
    std::filesystem::path onHost(const std::string& devicePath) const { return *device().resolve(devicePath); }
    std::filesystem::path source() const { return root().parent_path() / (root().filename().string() + "-source"); }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(source(), ec);
        HostFixture::TearDown();
    }
};

TEST_F(Layout, InstallsTheLibraryWithAnXmlFilterNamingSpringBoard)
{
    write(source() / "libDuskwell.so", "library bytes");
    DeviceLayout(device()).installDuskwell(source() / "libDuskwell.so");

    EXPECT_EQ(contentsOf(onHost("/Library/MobileSubstrate/DynamicLibraries/Duskwell.dylib")), "library bytes");
    const std::string xml = contentsOf(onHost("/Library/MobileSubstrate/DynamicLibraries/Duskwell.plist"));
    EXPECT_EQ(platform::PropertyListCodec::formatOf(xml), platform::PropertyListCodec::Format::XML);
    auto filter = platform::PropertyListCodec::read(xml);
    ASSERT_TRUE(filter);
    const PropertyList expected(PropertyList::Dictionary{
        {"Filter", PropertyList(PropertyList::Dictionary{{"Executables", PropertyList(PropertyList::Array{"SpringBoard"})}})}});
    EXPECT_EQ(*filter, expected);
    EXPECT_TRUE(springboard::ExtensionLoader::filterNames(*filter, "SpringBoard"));
}

TEST_F(Layout, ReinstallingReplacesTheLibrary)
{
    write(source() / "lib.so", "first");
    DeviceLayout(device()).installExtension(source() / "lib.so", "Thing", {"SpringBoard", "Preferences"});
    write(source() / "lib.so", "second");
    DeviceLayout(device()).installExtension(source() / "lib.so", "Thing", {"SpringBoard"});
    EXPECT_EQ(contentsOf(onHost("/Library/MobileSubstrate/DynamicLibraries/Thing.dylib")), "second");
    EXPECT_FALSE(std::filesystem::exists(onHost("/Library/MobileSubstrate/DynamicLibraries/Thing.dylib.partial")));
}

TEST_F(Layout, CopiesOnlyTheBoltImages)
{
    write(source() / "bolt@2x.png", "two");
    write(source() / "bolt@3x.png", "three");
    write(source() / "bolt.png.orig", "no");
    write(source() / "other@2x.png", "no");
    EXPECT_EQ(DeviceLayout(device()).installBoltImages(source()), 2u);
    EXPECT_EQ(contentsOf(onHost("/Library/Application Support/Duskwell/bolt@2x.png")), "two");
    EXPECT_EQ(contentsOf(onHost("/Library/Application Support/Duskwell/bolt@3x.png")), "three");
    EXPECT_FALSE(std::filesystem::exists(onHost("/Library/Application Support/Duskwell/other@2x.png")));
}

TEST_F(Layout, TheProjectsBoltImagesInstallWhenTheyExist)
{
    const std::filesystem::path assets = std::filesystem::path(DW_SOURCE_DIR) / "assets/Duskwell";
    if (!std::filesystem::exists(assets / "bolt@2x.png"))
        GTEST_SKIP() << "the source tree has no bolt images yet";
    EXPECT_GE(DeviceLayout(device()).installBoltImages(assets), 2u);
    EXPECT_TRUE(std::filesystem::is_regular_file(onHost("/Library/Application Support/Duskwell/bolt@2x.png")));
}

TEST_F(Layout, FailuresNameTheFile)
{
    DeviceLayout layout(device());
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message([&] { layout.installDuskwell(source() / "missing.so"); }).find("missing.so"), std::string::npos);
    EXPECT_NE(message([&] { layout.writeFile("/../outside", "x"); }).find("outside the device"), std::string::npos);
    EXPECT_NE(message([&] { layout.installIcon("../escape", source() / "x.png"); }).find("no bundle identifier"), std::string::npos);
    EXPECT_NE(message([&] { layout.installExtension(source() / "x", "a/b", {}); }).find("no extension name"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root().parent_path() / "outside"));
}

} // namespace
