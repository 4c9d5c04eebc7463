// Writers of one preference file in several processes, files a writer may not replace, and
// what a killed writer leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <foundation/FileLock.h>
#include <foundation/PropertyListFile.h>
#include <foundation/PropertyListLimits.h>

#include "Printing.h"
#include "TempDevice.h"

using platform::FileLock;
using platform::PropertyList;
using platform::PropertyListCodec;
using platform::PropertyListFile;
using Dict = PropertyList::Dictionary;

namespace {

const std::string kPath = "/var/mobile/Library/Preferences/test.plist";

class PropertyListWritersTest : public TempDevice {
protected:
    std::filesystem::path folder() const { return hostPath(kPath).parent_path(); }
};

// Waits for a child and answers its exit status (-1 when it did not exit).
int exitStatusOf(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(PropertyListWritersTest, WritersInManyProcessesLoseNoChange)
{
    // Each writer owns one key and counts it up. Only it changes that key, so before each of
    // its writes the file must hold exactly its previous count: a writer that read the file
    // before another's rename and renamed after it would put an older count back.
    constexpr int kWriters = 6, kRounds = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string key = "writer" + std::to_string(w);
            for (int round = 1; round <= kRounds; ++round) {
                const auto file = PropertyListFile::read(kPath);
                const PropertyList* mine = file && file->asDictionary() ? file->find(key) : nullptr;
                const bool asLeft = round == 1 ? !mine : mine && mine->asInteger() && *mine->asInteger() == round - 1;
                if (!asLeft)
                    ::_exit(1);
                if (!PropertyListFile::setValue(kPath, key, round))
                    ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(exitStatusOf(children[static_cast<std::size_t>(w)]), 0) << "writer" << w << " found its key changed behind it";
    Dict expected;
    for (int w = 0; w < kWriters; ++w)
        expected.emplace("writer" + std::to_string(w), kRounds);
    EXPECT_EQ(PropertyListFile::read(kPath), PropertyList(expected));
}

// Takes away root's right to read any file for the scope (its effective capabilities), so that
// a file of mode 000 cannot be opened by this thread even when the tests run as root.
class WithoutReadOverride {
public:
    WithoutReadOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        m_active = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutReadOverride()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    // Whether a mode-000 file is now unreadable here.
    bool effective() const { return m_active || ::geteuid() != 0; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

TEST_F(PropertyListWritersTest, OnlyAFileThatWasReadAndIsNoDictionaryIsReplaced)
{
    const std::string others = PropertyListCodec::write(PropertyList(Dict{{"other", true}}), PropertyListCodec::Format::XML).value();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool replaced;
        const char* why; // in the error when not replaced
        std::function<bool()> untouched;
    };
    const auto target = hostPath(kPath);
    const auto sameBytes = [&] { return contents(kPath) == others; };
    const Case cases[] = {
        {"no file", [] {}, true, "", {}},
        {"malformed", [&] { place(kPath, "bplist00 no property list"); }, true, "", {}},
        {"an array", [&] { place(kPath, "<plist><array><true/></array></plist>"); }, true, "", {}},
        {"over the size limit",
         [&] {
             place(kPath, others);
             std::filesystem::resize_file(target, platform::PropertyListLimits::maxBytes + 1);
         },
         true, "", {}},
        {"a FIFO",
         [&] {
             std::filesystem::create_directories(folder());
             ::mkfifo(target.c_str(), 0644);
         },
         false, "not a regular file", [&] { return std::filesystem::is_fifo(target); }},
        {"a folder", [&] { std::filesystem::create_directories(target / "inside"); }, false, "not a regular file",
         [&] { return std::filesystem::is_directory(target / "inside"); }},
        // Last: where root's override cannot be dropped, this case alone is skipped.
        {"no permission to read it",
         [&] {
             place(kPath, others);
             ::chmod(target.c_str(), 0);
         },
         false, "cannot be read (Permission denied)", sameBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder());
        c.prepare();
        platform::Status stored;
        {
            WithoutReadOverride unprivileged;
            if (!unprivileged.effective())
                GTEST_SKIP() << c.name << ": root's read override cannot be dropped here";
            stored = PropertyListFile::setValue(kPath, "k", 3);
        }
        if (c.replaced) {
            EXPECT_TRUE(stored) << stored.error().message;
            EXPECT_EQ(PropertyListFile::read(kPath), PropertyList(Dict{{"k", 3}}));
        } else {
            EXPECT_FALSE(stored);
            EXPECT_NE(stored.error().message.find(kPath), std::string::npos) << stored.error().message;
            EXPECT_NE(stored.error().message.find(c.why), std::string::npos) << stored.error().message;
            EXPECT_TRUE(c.untouched());
        }
    }
}

TEST_F(PropertyListWritersTest, AWriterRemovesOnlyItsOwnStaleTemporaryFiles)
{
    std::filesystem::create_directories(folder());
    const auto age = [&](const std::string& name, int seconds) {
        const struct timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder() / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
    };
    const auto file = [&](const std::string& name, int seconds) {
        std::ofstream(folder() / name) << "partial";
        age(name, seconds);
    };
    struct Case {
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {".test.plist.aB3dE9", true},    // a writer's own temporary file, two minutes old
        {".test.plist.Zz0000", true},
        {".test.plist.fresh1", false},   // a live writer's, seconds old
        {".test.plist.aB3dE", false},    // not the writer's pattern
        {".test.plist.aB3dE9x", false},
        {".test.plist.aB-dE9", false},
        {"test.plist.aB3dE9", false},
        {".other.plist.aB3dE9", false},  // another file's
        {".test.plist.folder", false},   // not a regular file
        {".test.plist.link12", false},
    };
    for (const auto& c : cases) {
        if (c.name == ".test.plist.folder") {
            std::filesystem::create_directory(folder() / c.name);
            age(c.name, 120);
        } else if (c.name == ".test.plist.link12") {
            std::filesystem::create_symlink(folder() / ".test.plist.aB3dE9", folder() / c.name);
            age(c.name, 120);
        } else {
            file(c.name, c.name == ".test.plist.fresh1" ? 5 : 120);
        }
    }
    ASSERT_TRUE(PropertyListFile::setValue(kPath, "k", 1));
    for (const auto& c : cases)
        EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(folder() / c.name)), c.removed) << c.name;
    EXPECT_EQ(PropertyListFile::read(kPath), PropertyList(Dict{{"k", 1}}));
}

TEST_F(PropertyListWritersTest, ALockHeldInAnotherProcessIsSeenAndGoesWithIt)
{
    std::filesystem::create_directories(folder());
    const auto lockFile = folder() / "held.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const auto lock = FileLock::acquire(lockFile);
        const char c = lock.held() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause(); // until killed
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(c, 'y');

    EXPECT_TRUE(FileLock::isHeld(lockFile));
    const auto refused = FileLock::tryAcquire(lockFile);
    EXPECT_FALSE(refused.held());
    EXPECT_EQ(refused.error(), EWOULDBLOCK);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_FALSE(FileLock::isHeld(lockFile));
    EXPECT_TRUE(FileLock::tryAcquire(lockFile).held());
    EXPECT_FALSE(FileLock::isHeld(folder() / "never-made.lock"));

    // A link put where the lock file goes is not followed.
    std::filesystem::create_symlink(folder() / "elsewhere", folder() / "linked.lock");
    EXPECT_FALSE(FileLock::acquire(folder() / "linked.lock").held());
    EXPECT_FALSE(std::filesystem::exists(folder() / "elsewhere"));
}

} // namespace
