/*
 * Passes notification names between processes as datagrams and feeds the received ones to the
 * local centre. install() hooks the centre, so that a post runs send() and an added observer runs
 * listen(), which binds a socket and starts a reader thread. The reader and drain() both go
 * through receiveAll() under one mutex, and it queues deliveries on the main run loop instead of
 * making them itself. listen() registers stop() as teardown, which ends the thread before its
 * Listener is freed.
 */
#include "DarwinSocketTransport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "DarwinNotifyCenter.h"
#include "Device.h"
#include "FileDescriptor.h"
#include "Process.h"

namespace platform {

namespace {

constexpr std::string_view kMagic = "DWN1";

// Once listen() has started the reader, stop() alone frees this object, after the join, so the
// thread's reference stays valid.
struct Listener {
    FileDescriptor socket;
    // An eventfd: stop() writes to it to end the reader's poll, which has no timeout.
    FileDescriptor wake;
    FileDescriptor folder;
    unsigned serial = 0;
    std::string fileName;
    RunLoop* loop = nullptr;
    std::mutex receiving; // a datagram is taken and queued as one step, by the thread or by drain()
    std::thread reader;
};

Listener* g_listener = nullptr; // the current process's; touched on the main thread only
bool g_installed = false;

// Checked before sending and again on receipt. Bytes are read as unsigned so that UTF-8 bytes from
// 0x80 up pass; as negative chars they would count as below 0x20.
bool isWellFormed(std::string_view name)
{
    if (name.empty() || name.size() > DarwinSocketTransport::kMaxNameLength)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// send() passes false, so a post on a device where nobody has listened creates no folder.
int openFolder(bool create)
{
    const std::filesystem::path path = DarwinSocketTransport::folder();
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The socket file's address through the open folder, short whatever the device's path.
std::optional<std::pair<sockaddr_un, socklen_t>> addressOf(int folder, std::string_view file)
{
    // Folder 7 and file 41-2.sock give /proc/self/fd/7/41-2.sock, which works only while that
    // descriptor is open in this process.
    const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + std::string(file);
    sockaddr_un address{};
    // A path that exactly fills sun_path is refused too: the terminating zero needs a byte, and
    // the returned length counts it.
    if (path.size() >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return std::pair{address, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1)};
}

// The caller holds l.receiving. Reads until recv fails, normally because the queue is empty.
void receiveAll(Listener& l)
{
    // 4 + 255 + 1 = 260 bytes, one more than the longest valid datagram. One of 260 bytes arrives
    // whole, and isWellFormed() then refuses its 256-byte name.
    char buffer[kMagic.size() + DarwinSocketTransport::kMaxNameLength + 1];
    for (;;) {
        const ssize_t n = ::recv(l.socket.get(), buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // nothing more waiting
        }
        // MSG_TRUNC answers the datagram's own length: one longer than the buffer was cut.
        if (static_cast<size_t>(n) > sizeof buffer)
            continue;
        const std::string_view datagram(buffer, static_cast<size_t>(n));
        if (!datagram.starts_with(kMagic) || !isWellFormed(datagram.substr(kMagic.size())))
            continue;
        // Captures a copy of the name, as the buffer is reused, and the serial instead of the
        // listener, which may be freed before the loop runs this.
        l.loop->post([serial = l.serial, name = std::string(datagram.substr(kMagic.size()))] {
            if (Process::current().serial() == serial)
                Process::current().darwinCenter().deliver(name);
        });
    }
}

void readUntilWoken(Listener& l)
{
    for (;;) {
        pollfd fds[2] = {{l.socket.get(), POLLIN, 0}, {l.wake.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Leaving on a socket error matters: poll would otherwise return at once, over and over.
        if (fds[1].revents || (fds[0].revents & (POLLERR | POLLNVAL)))
            return;
        // drain() may have emptied the socket since poll returned; receiveAll() then finds nothing
        // and does not block.
        std::lock_guard lock(l.receiving);
        receiveAll(l);
    }
}

// The order is fixed: wake the thread, join it, and only then delete what it was using.
void stop(Listener* l)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(l->wake.get(), &one, sizeof one);
    if (l->reader.joinable())
        l->reader.join();
    ::unlinkat(l->folder.get(), l->fileName.c_str(), 0);
    if (g_listener == l)
        g_listener = nullptr;
    delete l;
}

bool bindSocket(int socket, int folder, const std::string& file)
{
    const auto address = addressOf(folder, file);
    if (!address)
        return false;
    const auto* raw = reinterpret_cast<const sockaddr*>(&address->first);
    if (::bind(socket, raw, address->second) == 0)
        return true;
    // A file left by an earlier process that had this pid and serial.
    if (errno != EADDRINUSE || ::unlinkat(folder, file.c_str(), 0) != 0)
        return false;
    return ::bind(socket, raw, address->second) == 0;
}

// Runs again for later observers, so a listener that already has this serial ends it at once. If a
// set-up step fails, the process is simply left without a listener.
void listen()
{
    Process& process = Process::current();
    if (g_listener && g_listener->serial == process.serial())
        return;
    if (g_listener)
        stop(g_listener); // of a process that ended without its teardown
    FileDescriptor folder(openFolder(true));
    if (!folder)
        return;
    // Owned here until set-up has succeeded, so an early return closes the descriptors; after
    // release() the object is stop()'s to delete.
    auto l = std::make_unique<Listener>();
    l->serial = process.serial();
    l->fileName = std::to_string(::getpid()) + "-" + std::to_string(process.serial()) + ".sock";
    l->loop = &process.mainRunLoop();
    l->socket.reset(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    l->wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!l->socket || !l->wake || !bindSocket(l->socket.get(), folder.get(), l->fileName))
        return;
    l->folder = std::move(folder);
    Listener* listener = l.release();
    listener->reader = std::thread([listener] { readUntilWoken(*listener); });
    g_listener = listener;
    process.addTeardown([listener] { stop(listener); });
}

} // namespace

std::filesystem::path DarwinSocketTransport::folder() { return Device::current().root() / kFolderName; }

void DarwinSocketTransport::install()
{
    if (!g_installed) {
        g_installed = true;
        DarwinNotifyCenter::setTransport([](const std::string& name) { send(name); });
        DarwinNotifyCenter::setObserverHook([] { listen(); });
    }
    // Observers added before the hook was set did not trigger it, so listening starts here on
    // their behalf.
    if (!Process::current().darwinCenter().registrations().empty())
        listen();
}

bool DarwinSocketTransport::isListening() { return g_listener && g_listener->serial == Process::current().serial(); }

void DarwinSocketTransport::drain()
{
    if (!isListening())
        return;
    // Waiting for the mutex also means that a datagram the reader has just taken is queued before
    // drain() returns.
    std::lock_guard lock(g_listener->receiving);
    receiveAll(*g_listener);
}

std::size_t DarwinSocketTransport::send(const std::string& name)
{
    if (!isWellFormed(name))
        return 0;
    const FileDescriptor folderFd(openFolder(false));
    if (!folderFd)
        return 0;
    const int folder = folderFd.get();
    // closedir() will close the descriptor given to fdopendir(), so the listing gets a duplicate
    // and `folder` stays usable for the calls below.
    FileDescriptor listing(::dup(folder));
    // The listing owns its descriptor once it is open.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(listing ? ::fdopendir(listing.get()) : nullptr, &::closedir);
    if (dir)
        (void)listing.release();
    const FileDescriptor senderFd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const int sender = senderFd.get();
    // Empty when this process is not listening; it then matches no entry, since those compared end
    // in .sock.
    const std::string own = isListening() ? g_listener->fileName : std::string();
    const std::string payload = std::string(kMagic) + name;
    std::size_t reached = 0;
    while (dir && sender >= 0) {
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            break;
        const std::string_view file = entry->d_name;
        if (!file.ends_with(".sock") || file == own)
            continue;
        struct stat st {};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        const auto address = addressOf(folder, file);
        if (!address)
            continue;
        // A full queue fails with EAGAIN, which is neither counted nor taken as a sign of a dead
        // process, so that socket file stays.
        if (::sendto(sender, payload.data(), payload.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&address->first), address->second) >= 0) {
            ++reached;
        } else if (errno == ECONNREFUSED || errno == ENOENT) {
            // Nobody is bound there any more: its process has ended without removing it.
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    return reached;
}

} // namespace platform
