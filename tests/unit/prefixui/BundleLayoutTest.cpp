/*
 * Installs a small preference bundle and its loader entry on a fresh device, then checks where the
 * files land and which bundles are refused. SetUp writes a complete source that installs without
 * error, and each refusal case breaks one part of it. The install helper reduces the outcome to
 * its error message, so an empty string means success.
 */
#include <springboard/DeviceLayout.h>

#include "PaneFixture.h"

namespace {

using platform::PropertyList;
using Dict = PropertyList::Dictionary;
using Path = std::filesystem::path;

std::string xml(const PropertyList& v) { return *platform::PropertyListCodec::write(v, platform::PropertyListCodec::Format::XML); }

class BundleLayout : public PaneFixture {
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        // The source sits beside the device root, so its files cannot be mistaken for installed
        // ones. It borrows the root's unique name to keep runs apart, and this class must delete
        // it because the base teardown removes only the root.
        m_source = root().parent_path() / (root().filename().string() + "-source");
        m_bundle = m_source / "Pane.bundle";
        std::filesystem::create_directories(m_bundle);
        writeInfo(Dict{{"CFBundleExecutable", "Pane"}, {"NSPrincipalClass", "PaneController"}});
        // The file name has to match CFBundleExecutable in Info.plist, since a bundle whose named
        // library is absent is refused.
        std::ofstream(m_bundle / "Pane") << "library";
        std::ofstream(m_bundle / "Root.plist") << xml(Dict{{"items", PropertyList::Array{}}});
        std::ofstream(m_bundle / ".hidden") << "not shipped";
        m_entry = m_source / "Pane.plist";
        std::ofstream(m_entry) << xml(Dict{{"entry", Dict{{"bundle", "Pane"}}}});
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_source, ec);
        PaneFixture::TearDown();
    }
    void writeInfo(const PropertyList& info) const { std::ofstream(m_bundle / "Info.plist") << xml(info); }
    std::string install() const
    {
        return springboard::DeviceLayout(platform::Device::current()).installPreferenceBundle(m_bundle, m_entry).error().message;
    }

    std::filesystem::path m_source, m_bundle, m_entry;
};

TEST_F(BundleLayout, TheBundleGoesUnderPreferenceBundlesAndItsEntryUnderTheLoader)
{
    EXPECT_EQ(install(), "");
    for (const char* file : {"Pane", "Info.plist", "Root.plist"})
        EXPECT_TRUE(std::filesystem::is_regular_file(hostPath(std::string("/Library/PreferenceBundles/Pane.bundle/") + file))) << file;
    EXPECT_FALSE(std::filesystem::exists(hostPath("/Library/PreferenceBundles/Pane.bundle/.hidden")));
    EXPECT_TRUE(std::filesystem::is_regular_file(hostPath("/Library/PreferenceLoader/Preferences/Pane.plist")));
}

TEST_F(BundleLayout, AnIncompleteBundleIsRefusedByNameAndItsEntryIsNotInstalled)
{
    struct Case {
        const char* what;
        void (*breakIt)(const Path& bundle, const Path& entry);
        const char* named;
    };
    // Each row gives a description, the damage to do and the text the error must contain. An
    // executable of ../Pane is reported against Info.plist, the file that names it, and not
    // against a library.
    const Case cases[] = {
        {"no Info", [](const Path& b, const Path&) { std::filesystem::remove(b / "Info.plist"); }, "Info.plist"},
        {"an executable outside the bundle",
         [](const Path& b, const Path&) { std::ofstream(b / "Info.plist") << xml(Dict{{"CFBundleExecutable", "../Pane"}}); }, "Info.plist"},
        {"no library", [](const Path& b, const Path&) { std::filesystem::remove(b / "Pane"); }, "Pane.bundle/Pane"},
        {"an entry that is no property list", [](const Path&, const Path& e) { std::ofstream(e) << "entry"; }, "Pane.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp, so the loop tears down first and builds a new
        // device and source for every case. Otherwise the damage of one case would carry into the
        // next. The framework's own teardown matches the last SetUp.
        TearDown();
        SetUp();
        c.breakIt(m_bundle, m_entry);
        const std::string error = install();
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(hostPath("/Library/PreferenceLoader/Preferences/Pane.plist")));
    }
}

} // namespace
