/*
 * Exercises notifications passed between processes as datagrams on real Unix sockets inside a
 * temporary device folder. Observing a name opens a socket in the device's .notify folder, and a
 * post goes to the other sockets there as the bytes DWN1 followed by the name. Peer and sendRaw
 * stand in for another process, one receiving and the other sending. An incoming datagram is
 * counted only after drain has read it and the run loop has then turned. The counts are shared by
 * the whole program, so SetUp clears them.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include <foundation/DarwinNotifyCenter.h>
#include <foundation/DarwinSocketTransport.h>
#include <foundation/Device.h>
#include <foundation/Process.h>
#include <foundation/RunLoop.h>

namespace {

using platform::DarwinSocketTransport;

// The notification callback is a plain function and can capture nothing, so the counts sit in a
// static map that it can reach. A name that was never delivered reads as 0, but reading it with
// the index operator also adds it to the map.
std::map<std::string, int>& deliveries()
{
    static std::map<std::string, int> d;
    return d;
}
void noteDelivery(CFNotificationCenterRef, void*, CFStringRef name, const void*, CFDictionaryRef) { ++deliveries()[name]; }

void observe(const std::string& name)
{
    CFNotificationCenterAddObserver(CFNotificationCenterGetDarwinNotifyCenter(), nullptr, &noteDelivery, name.c_str(), nullptr,
                                    CFNotificationSuspensionBehaviorDeliverImmediately);
}
void post(const std::string& name)
{
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(), name.c_str(), nullptr, nullptr, true);
}
void runLoop()
{
    auto& loop = platform::RunLoop::main();
    // Running up to the present moment performs the work already due without moving the virtual
    // clock forward.
    loop.runUntil(loop.nowNanos());
}

sockaddr_un addressOf(const std::filesystem::path& file)
{
    // The zeroed structure and the copy of at most one byte less than the field keep the path
    // terminated. A longer path would be cut short and name another file, so callers must pass one
    // that fits.
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, file.c_str(), sizeof a.sun_path - 1);
    return a;
}

// Another program's socket in a device's folder, read directly.
class Peer {
public:
    explicit Peer(const std::filesystem::path& file) : m_file(file)
    {
        // A test may create a peer before anything has observed, when the folder does not exist
        // yet; bind creates only the socket file itself.
        std::filesystem::create_directories(file.parent_path());
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_un a = addressOf(file);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << file;
    }
    ~Peer() { close(); }
    // A process that dies leaves its file behind.
    void close()
    {
        // The descriptor is reset to -1 so that a test can close a peer early, to play a dead
        // process, and the destructor then does nothing.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    std::vector<std::string> received() const
    {
        // Each datagram becomes one element, an empty one included, and the loop ends when recv
        // reports that nothing is waiting. Reading empties the queue, so a second call returns
        // only what arrived since. Anything beyond 512 bytes of a datagram would be dropped.
        std::vector<std::string> out;
        char buffer[512];
        for (ssize_t n; (n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;)
            out.emplace_back(buffer, static_cast<size_t>(n));
        return out;
    }
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
    int m_fd = -1;
};

void sendRaw(const std::filesystem::path& to, const std::string& datagram)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Through the folder's descriptor, as the transport itself does, so long paths work too.
    const int folder = ::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // With folder descriptor 5 the address is /proc/self/fd/5/ and the file name, which stays
    // short however deep the folder is. The descriptor has to stay open until sendto has resolved
    // that path.
    const sockaddr_un a = addressOf("/proc/self/fd/" + std::to_string(folder) + "/" + to.filename().string());
    EXPECT_GE(::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << to;
    ::close(folder);
    ::close(fd);
}

std::filesystem::path makeFolder(const std::string& pattern)
{
    // mkdtemp writes the chosen name over the X characters, so it needs a writable copy of the
    // pattern. The canonical path returned holds no symbolic links.
    std::string tmpl = pattern;
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    return std::filesystem::canonical(tmpl);
}

class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = makeFolder("/tmp/dw-notify-test-XXXXXX");
        platform::Device::setCurrent(std::make_unique<platform::Device>(m_root, std::make_unique<platform::VirtualClock>()));
        // The process starts after the device is set and before the transport is installed, so an
        // observer registered by a test belongs to this process on this device.
        platform::Process::start({"SpringBoard"});
        DarwinSocketTransport::install();
        deliveries().clear();
    }
    void TearDown() override
    {
        // The process ends while its device still exists, and the folder goes last. The error code
        // overload keeps a failed removal from throwing out of the teardown.
        platform::Process::endCurrent();
        platform::Device::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    std::filesystem::path folder() const { return m_root / ".notify"; }
    std::filesystem::path ownSocket() const
    {
        // The name is the process id and the serial, as in 4321-1.sock. The serial is needed
        // because the processes a test starts one after another all share the real id of the test
        // program.
        return folder() / (std::to_string(::getpid()) + "-" + std::to_string(platform::Process::current().serial()) + ".sock");
    }

    std::filesystem::path m_root;
};

TEST_F(Transport, AnObservingProcessListensInItsDevicesPrivateFolderUntilItEnds)
{
    EXPECT_FALSE(DarwinSocketTransport::isListening());
    EXPECT_FALSE(std::filesystem::exists(folder()));
    observe("com.example.one");
    EXPECT_TRUE(DarwinSocketTransport::isListening());
    // The path is kept now because ownSocket would use the new process's serial once another
    // process has started.
    const auto socket = ownSocket();
    EXPECT_TRUE(std::filesystem::is_socket(socket));
    struct stat st {};
    ASSERT_EQ(::stat(folder().c_str(), &st), 0);
    // The mask leaves the permission bits alone, and 0700 gives access to the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    platform::Process::start({"SpringBoard"}); // the old process ends
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(DarwinSocketTransport::isListening());
}

TEST_F(Transport, APostReachesEveryOtherProcessAndThePosterOnlyOnce)
{
    observe("com.example.ping");
    Peer a(folder() / "111-1.sock"), b(folder() / "222-1.sock");
    post("com.example.ping");
    EXPECT_EQ(a.received(), std::vector<std::string>{"DWN1com.example.ping"});
    EXPECT_EQ(b.received(), std::vector<std::string>{"DWN1com.example.ping"});
    // If the poster's own datagram came back to it, draining and running the loop would raise the
    // count to 2. The local delivery accounts for the single one expected.
    DarwinSocketTransport::drain();
    runLoop();
    EXPECT_EQ(deliveries()["com.example.ping"], 1);
}

TEST_F(Transport, AnIncomingPostIsDeliveredOnTheMainRunLoop)
{
    observe("com.example.restart");
    sendRaw(ownSocket(), "DWN1com.example.restart");
    DarwinSocketTransport::drain();
    EXPECT_EQ(deliveries()["com.example.restart"], 0) << "nothing runs before the loop turns";
    runLoop();
    EXPECT_EQ(deliveries()["com.example.restart"], 1);
}

TEST_F(Transport, DatagramsThatAreNoWellFormedNameAreIgnored)
{
    const std::string longName(300, 'n');
    // These are the names a wrongly accepted datagram would produce, so that a mistake shows up as
    // a count. The 255 characters, for example, are what the name of 300 would become if it were
    // cut instead of refused.
    for (const std::string& name : {std::string("com.good"), std::string("com\x01x"), longName.substr(0, 255), std::string("DWN1")})
        observe(name);
    for (const std::string& datagram : {std::string(), std::string("DWN1"), std::string("XXXXcom.good"), "DWN1" + longName,
                                        std::string("DWN1com\x01x"), std::string("DWN1com.good")})
        sendRaw(ownSocket(), datagram);
    DarwinSocketTransport::drain();
    runLoop();
    // Comparing the whole map rules out deliveries under other names too. The good datagram was
    // sent last, so its arrival shows that the bad ones before it did not stop the reading, and
    // the XXXX prefix did not count as a second com.good.
    EXPECT_EQ(deliveries(), (std::map<std::string, int>{{"com.good", 1}}));
    // Nor does a post of a name past the bound leave the process.
    Peer peer(folder() / "333-1.sock");
    EXPECT_EQ(DarwinSocketTransport::send(longName), 0u);
    EXPECT_TRUE(peer.received().empty());
}

TEST_F(Transport, AGoneOrFullObserverHoldsUpNoPost)
{
    Peer live(folder() / "444-1.sock"), dead(folder() / "555-1.sock"), full(folder() / "666-1.sock");
    dead.close();
    // Fill the queue of a process that never reads.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a = addressOf(full.file());
    const std::string filler(200, 'x');
    // MSG_DONTWAIT makes sendto fail once the receiver's queue is full, which ends the loop; a
    // blocking send would hang here.
    while (::sendto(fd, filler.data(), filler.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&a), sizeof a) >= 0) {
    }
    ::close(fd);

    // The result counts the sockets that took the datagram. Of the three, only the live one does:
    // the dead one refuses it and the full one has no room.
    EXPECT_EQ(DarwinSocketTransport::send("com.example.later"), 1u);
    EXPECT_EQ(live.received(), std::vector<std::string>{"DWN1com.example.later"});
    EXPECT_FALSE(std::filesystem::exists(dead.file())) << "a dead process's socket is cleared away";
    EXPECT_TRUE(std::filesystem::exists(full.file())) << "a busy one is alive and stays";
    EXPECT_EQ(DarwinSocketTransport::send("com.example.again"), 1u);
}

TEST_F(Transport, PostsNeverLeaveTheirDevice)
{
    const auto other = makeFolder("/tmp/dw-notify-other-XXXXXX");
    {
        // The inner block closes both peers before the other device's folder is removed. That
        // folder lies outside m_root, so TearDown would not delete it.
        Peer here(folder() / "777-1.sock"), there(other / ".notify" / "888-1.sock");
        post("com.example.local");
        EXPECT_EQ(here.received().size(), 1u);
        EXPECT_TRUE(there.received().empty());
    }
    std::filesystem::remove_all(other);
}

TEST_F(Transport, ALinkInPlaceOfTheFolderIsNotFollowed)
{
    const auto elsewhere = makeFolder("/tmp/dw-notify-elsewhere-XXXXXX");
    {
        Peer outside(elsewhere / "999-1.sock");
        // The link can be made only because nothing has observed yet and .notify does not exist.
        // It leads to a folder with a bound socket, so a transport that followed it would send
        // there and return 1.
        std::filesystem::create_directory_symlink(elsewhere, folder());
        EXPECT_EQ(DarwinSocketTransport::send("com.example.escape"), 0u);
        EXPECT_TRUE(outside.received().empty());
        observe("com.example.escape");
        EXPECT_FALSE(DarwinSocketTransport::isListening());
    }
    std::filesystem::remove_all(elsewhere);
}

TEST_F(Transport, ADeviceFolderOfAnyLengthListens)
{
    // Together the two names exceed the 108 bytes a Unix socket address holds on Linux, while each
    // alone stays within the usual limit of 255 bytes for a file name.
    const auto deep = m_root / std::string(150, 'd') / std::string(100, 'e');
    std::filesystem::create_directories(deep);
    // The old process ends before its device is replaced. The new device lies below m_root, so
    // TearDown removes it as well, and the transport installed in SetUp serves the new process
    // without another install.
    platform::Process::endCurrent();
    platform::Device::setCurrent(std::make_unique<platform::Device>(deep, std::make_unique<platform::VirtualClock>()));
    platform::Process::start({"SpringBoard"});
    observe("com.example.deep");
    ASSERT_TRUE(DarwinSocketTransport::isListening());
    // The path is built by hand because ownSocket starts from m_root, not from the deeper device.
    sendRaw(deep / ".notify" / (std::to_string(::getpid()) + "-" + std::to_string(platform::Process::current().serial()) + ".sock"),
            "DWN1com.example.deep");
    DarwinSocketTransport::drain();
    runLoop();
    EXPECT_EQ(deliveries()["com.example.deep"], 1);
}

} // namespace
