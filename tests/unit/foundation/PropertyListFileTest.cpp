#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <foundation/PropertyListFile.h>
#include <foundation/PropertyListLimits.h>

#include "Printing.h"
#include "TempDevice.h"

using platform::PropertyList;
using platform::PropertyListCodec;
using platform::PropertyListFile;
using platform::PropertyListLimits;
using Format = PropertyListCodec::Format;

namespace {

const std::string kPath = "/var/mobile/Library/Preferences/test.plist";

class PropertyListFileTest : public TempDevice {};

TEST_F(PropertyListFileTest, WritesCreateFoldersAndReadBackInEitherEncoding)
{
    const PropertyList value = PropertyList::Dictionary{{"a", 1}, {"b", "two"}};
    EXPECT_FALSE(PropertyListFile::read(kPath));
    for (Format f : {Format::XML, Format::Binary}) {
        ASSERT_TRUE(PropertyListFile::write(kPath, value, f));
        EXPECT_EQ(PropertyListCodec::formatOf(contents(kPath)), f);
        EXPECT_EQ(PropertyListFile::read(kPath), value);
    }
}

TEST_F(PropertyListFileTest, PathsThatLeaveTheDeviceRootAreNeitherReadNorWritten)
{
    // A list lying just outside the root, reachable by climbing or through a link.
    const auto outside = root().parent_path() / (root().filename().string() + "-outside.plist");
    std::ofstream(outside, std::ios::binary) << PropertyListCodec::write(PropertyList::Dictionary{{"secret", true}}, Format::XML).value();
    std::filesystem::create_directories(hostPath("/var/mobile"));
    std::filesystem::create_symlink(outside, hostPath("/var/mobile/link.plist"));
    std::filesystem::create_symlink(root().parent_path(), hostPath("/var/mobile/up"));

    const std::string escapes[] = {
        "/../" + outside.filename().string(),
        "/var/../../" + outside.filename().string(),
        "../../../../../../.." + outside.string(),
        "/var/mobile/link.plist",
        "/var/mobile/up/" + outside.filename().string(),
    };
    for (const auto& p : escapes) {
        EXPECT_FALSE(PropertyListFile::read(p)) << p;
        EXPECT_FALSE(PropertyListFile::write(p, PropertyList::Dictionary{}, Format::XML)) << p;
    }
    EXPECT_TRUE(std::filesystem::exists(outside)); // and untouched by the refused writes
    std::filesystem::remove(outside);
    // Climbing that stays inside the root is fine.
    ASSERT_TRUE(PropertyListFile::write(kPath, PropertyList::Dictionary{{"k", 1}}));
    EXPECT_TRUE(PropertyListFile::read("/var/mobile/../mobile/Library/Preferences/test.plist"));
}

TEST_F(PropertyListFileTest, FilesPastTheSizeLimitAreNeverParsed)
{
    // Just under the limit a (large) list reads; one byte of padding more and it does not.
    const std::string head = "<plist><string>", tail = "</string></plist>";
    std::string xml = head + std::string(PropertyListLimits::maxBytes - head.size() - tail.size(), 'x') + tail;
    place(kPath, xml);
    EXPECT_TRUE(PropertyListFile::read(kPath));
    place(kPath, xml + "\n");
    EXPECT_FALSE(PropertyListFile::read(kPath));

    // 100 MB (sparse, so the test stays cheap) behind a valid-looking start.
    place(kPath, "<plist><string>");
    std::filesystem::resize_file(hostPath(kPath), 100'000'000);
    EXPECT_FALSE(PropertyListFile::read(kPath));
}

TEST_F(PropertyListFileTest, OnlyRegularFilesAreRead)
{
    std::filesystem::create_directories(hostPath(kPath)); // a folder where the file should be
    EXPECT_FALSE(PropertyListFile::read(kPath));
    std::filesystem::remove(hostPath(kPath));
    ASSERT_EQ(::mkfifo(hostPath(kPath).c_str(), 0644), 0); // would block a plain open for reading
    EXPECT_FALSE(PropertyListFile::read(kPath));
}

TEST_F(PropertyListFileTest, SetValueReplacesTheFileAtomicallyKeepingOtherKeysAndEncoding)
{
    const PropertyList before = PropertyList::Dictionary{{"enable", true}, {"brightness", 0.4}, {"hours", false}};
    ASSERT_TRUE(PropertyListFile::write(kPath, before, Format::XML));
    ::chmod(hostPath(kPath).c_str(), 0640);
    const std::string oldBytes = contents(kPath);

    // A reader that opened the file before the change keeps seeing the old file whole.
    const int reader = ::open(hostPath(kPath).c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(PropertyListFile::setValue(kPath, "hours", true));
    std::string seen(oldBytes.size() + 16, '\0');
    const auto n = ::read(reader, seen.data(), seen.size());
    ::close(reader);
    ASSERT_GE(n, 0);
    seen.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(seen, oldBytes);

    const PropertyList after = PropertyList::Dictionary{{"enable", true}, {"brightness", 0.4}, {"hours", true}};
    EXPECT_EQ(PropertyListFile::read(kPath), after);
    EXPECT_EQ(PropertyListCodec::formatOf(contents(kPath)), Format::XML);
    struct stat st {};
    ASSERT_EQ(::stat(hostPath(kPath).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No temporary file is left beside the target; the writers' lock file stays.
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(hostPath(kPath).parent_path()))
        entries.push_back(e.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{".test.plist.lock", "test.plist"}));
}

TEST_F(PropertyListFileTest, SetValueStartsAfreshFromAMalformedFile)
{
    place(kPath, "not a property list");
    ASSERT_TRUE(PropertyListFile::setValue(kPath, "k", 3));
    EXPECT_EQ(PropertyListFile::read(kPath), PropertyList(PropertyList::Dictionary{{"k", 3}}));
    EXPECT_EQ(PropertyListCodec::formatOf(contents(kPath)), Format::Binary);
}

TEST_F(PropertyListFileTest, AFailedReplaceLeavesTheTargetAndNoTemporaryFile)
{
    // The target is a non-empty folder: the rename fails and nothing may change.
    std::filesystem::create_directories(hostPath(kPath) / "inside");
    EXPECT_FALSE(PropertyListFile::write(kPath, PropertyList::Dictionary{{"k", 1}}));
    EXPECT_TRUE(std::filesystem::is_directory(hostPath(kPath) / "inside"));
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(hostPath(kPath).parent_path()))
        entries.push_back(e.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{".test.plist.lock", "test.plist"})); // the writers' lock file stays
    // A value that cannot be encoded leaves an existing file as it was.
    std::filesystem::remove_all(hostPath(kPath));
    ASSERT_TRUE(PropertyListFile::write(kPath, PropertyList::Dictionary{{"k", 1}}));
    const std::string good = contents(kPath);
    EXPECT_FALSE(PropertyListFile::write(kPath, PropertyList(std::string("a\0b", 3))));
    EXPECT_EQ(contents(kPath), good);
}

} // namespace
