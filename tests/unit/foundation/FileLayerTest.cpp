// The file layer: the descriptor owner, the bounded reader, the temporary folder, and the
// default device's folder, which must not outlive the process that made it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <foundation/Device.h>
#include <foundation/FileDescriptor.h>
#include <foundation/FileReader.h>
#include <foundation/TemporaryFolder.h>

#include "TempDevice.h"

namespace {

using platform::FileDescriptor;
using platform::FileReader;
using platform::TemporaryFolder;

// F_GETFD only reads the descriptor's flags and fails once the number is closed. The answer holds
// only while nothing else has been opened, because the system reuses freed numbers.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesWhatItOwnsOnceAndHandsItOnWhenMoved)
{
    const int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        FileDescriptor first(raw);
        FileDescriptor second(std::move(first));
        // The moved-from owner has to be empty, or both destructors at the end of the block would
        // close the same number.
        EXPECT_FALSE(first.valid()); // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
        EXPECT_EQ(second.get(), raw);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));

    FileDescriptor kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    // release() gives up ownership without closing, so the number has to be handed to another
    // owner, here again, to be closed at all.
    const int released = kept.release();
    EXPECT_FALSE(kept.valid());
    EXPECT_TRUE(isOpen(released));
    FileDescriptor again(released);
    EXPECT_TRUE(again.close());
    EXPECT_FALSE(isOpen(released));
    EXPECT_TRUE(again.close()) << "closing an empty owner is no failure";
}

class FileReaderTest : public TempDevice {};

TEST_F(FileReaderTest, ReadsAWholeFileUpToItsLimitAndRefusesOneByteMoreUnread)
{
    place("/var/mobile/a.txt", "twelve bytes");
    // The text is exactly 12 bytes long, so a limit of 12 is the smallest that admits it and 11 is
    // one too few.
    EXPECT_EQ(FileReader::readDevice("/var/mobile/a.txt", 12), std::string("twelve bytes"));
    EXPECT_EQ(FileReader::readDevice("/var/mobile/a.txt", 1000), std::string("twelve bytes"));
    const auto over = FileReader::readDevice("/var/mobile/a.txt", 11);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().code, EFBIG);
    EXPECT_EQ(over.error().message, "larger than 11 bytes");
    place("/var/mobile/empty", "");
    // An empty file under a limit of zero is a success with an empty string, distinct from a
    // failed read.
    EXPECT_EQ(FileReader::readDevice("/var/mobile/empty", 0), std::string());
}

TEST_F(FileReaderTest, ReadsOnlyRegularFilesInsideTheDevice)
{
    std::filesystem::create_directories(hostPath("/var/mobile/folder"));
    ASSERT_EQ(::mkfifo(hostPath("/var/mobile/fifo").c_str(), 0600), 0);
    // The file sits beside the device's root, and its name is derived from the root's, so that a
    // path climbing one level out of the root would hit an existing file.
    const auto outside = root().parent_path() / (root().filename().string() + "-outside");
    std::ofstream(outside) << "secret";
    std::filesystem::create_symlink(outside, hostPath("/var/mobile/link"));
    struct Case {
        const char* path;
        int code;
    } cases[] = {
        {"/var/mobile/missing", ENOENT},
        {"/var/mobile/folder", EISDIR},
        {"/var/mobile/fifo", EINVAL}, // refused without waiting for a writer
        {"/", EISDIR},
    };
    for (const auto& c : cases) {
        const auto r = FileReader::readDevice(c.path, 100);
        ASSERT_FALSE(r) << c.path;
        EXPECT_EQ(r.error().code, c.code) << c.path << ": " << r.error().message;
    }
    EXPECT_FALSE(FileReader::readDevice("/var/mobile/link", 100)) << "a link out of the device";
    EXPECT_FALSE(FileReader::readDevice("/../" + outside.filename().string(), 100));
    // This file lies outside the device's root, so it is removed here by name.
    std::filesystem::remove(outside);
}

TEST(TemporaryFolder, MakesAFolderInTmpdirAndRemovesItOnlyInTheProcessThatMadeIt)
{
    // Made before TMPDIR is changed, so it lies in the usual place. The folders made later go
    // inside it and disappear with it, including the one that is kept on purpose.
    auto base = TemporaryFolder::make("dw-tmpdir-base");
    ASSERT_TRUE(base) << base.error().message;
    const char* old = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. The pointer
    // itself is still tested at the end, to tell a variable that was unset from one that was
    // empty.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", base->path().c_str(), 1);
    std::filesystem::path made;
    {
        auto folder = TemporaryFolder::make("dw-test");
        ASSERT_TRUE(folder) << folder.error().message;
        made = folder->path();
        EXPECT_EQ(made.parent_path(), base->path());
        EXPECT_TRUE(std::filesystem::is_directory(made));
        std::ofstream(made / "inside") << "x";
        // A child that inherits the owner and ends leaves the folder alone.
        const pid_t child = ::fork();
        if (child == 0) {
            {
                // The child takes over the owner and destroys it at the end of this block, which
                // is the moment a removal would happen if the process were not taken into account.
                TemporaryFolder inherited = std::move(*folder);
            }
            // _Exit runs no destructors or exit handlers, so the child does not touch base or the
            // test framework's state. Its exit code is the result: 0 if the folder survived.
            std::_Exit(std::filesystem::exists(made) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(std::filesystem::exists(made / "inside"));
    }
    EXPECT_FALSE(std::filesystem::exists(made));
    {
        auto kept = TemporaryFolder::make("dw-test");
        ASSERT_TRUE(kept);
        // keep() returns the path and gives up the removal, so the folder is still there after the
        // owner is gone.
        made = kept->keep();
    }
    EXPECT_TRUE(std::filesystem::is_directory(made));
    // A name containing a slash is refused, as it would name a folder further down.
    EXPECT_FALSE(TemporaryFolder::make("a/b"));
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// The default device is held for the whole process and never destroyed; its folder must go
// when the process exits all the same.
TEST(DefaultDevice, ItsFolderIsInTmpdirAndGoneWhenTheProcessExits)
{
    auto base = TemporaryFolder::make("dw-default-device");
    ASSERT_TRUE(base);
    // The child sends its findings through this pipe: one character, 1 or 0, for whether the
    // folder is in TMPDIR, followed by the folder's path.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        ::setenv("TMPDIR", base->path().c_str(), 1);
        // With no device set, current() falls back to the default device, whose folder is expected
        // in the TMPDIR set just above.
        platform::Device::setCurrent(nullptr);
        const std::string root = platform::Device::current().root().string();
        const bool inside = std::filesystem::path(root).parent_path() == base->path();
        const std::string report = (inside ? "1" : "0") + root;
        (void)!::write(pipe[1], report.data(), report.size());
        ::close(pipe[1]);
        // std::exit does not destroy local variables, so the child's copy of base stays untouched;
        // only handlers and static objects can remove the device's folder.
        std::exit(0); // exit handlers run, as at the end of main
    }
    ::close(pipe[1]);
    std::string report;
    char chunk[512];
    // The path may arrive in several pieces. The loop ends when read returns 0, which requires
    // every write end to be closed, the parent's own included.
    for (ssize_t n; (n = ::read(pipe[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, static_cast<size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The flag and at least one character of the path must be there before report[0] and substr(1)
    // are used.
    ASSERT_GT(report.size(), 1u);
    EXPECT_EQ(report[0], '1') << "the default device's folder is not in $TMPDIR: " << report.substr(1);
    EXPECT_FALSE(std::filesystem::exists(report.substr(1))) << report.substr(1);
    EXPECT_TRUE(std::filesystem::is_empty(base->path()));
}

} // namespace
