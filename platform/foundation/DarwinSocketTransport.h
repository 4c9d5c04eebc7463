#pragma once
// DarwinSocketTransport: carries Darwin notify posts between the programs that share a device
// folder, as the phone's notify centre reaches every process of the phone.
//
// Each process that observes a name binds a Unix datagram socket in the device's own folder
// for them (<device root>/.notify/<pid>-<serial>.sock; the folder is private to its owner and
// a link there is never followed), so processes of different devices never meet. A post sends
// the name to every other socket in that folder without waiting: a socket whose process has
// gone (the send is refused, or the file vanished) is removed and skipped, and a process whose
// queue is full misses that post, so no observer, live or dead, can hold up a poster. The
// posting process itself is not sent to: the centre has delivered there already.
//
// A listening process receives on a reader thread and queues each delivery on its main run
// loop (RunLoop::post, which wakes a wall-clock loop), where its observers run as for a local
// post; a delivery queued for a process that has since ended is dropped. A name is 1 to
// kMaxNameLength bytes with no control characters; any datagram that is not a well-formed name
// is ignored. drain(), on the main thread, queues every datagram that has reached the current
// process's socket by then, so a driver in virtual time can make a post it knows was made
// visible before it goes on. Listening ends with the process: the thread stops, the socket
// closes and its file goes.
#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

class DarwinSocketTransport {
public:
    static constexpr std::size_t kMaxNameLength = 255;
    static constexpr const char* kFolderName = ".notify";

    // Plugs the transport into the Darwin centre for every later post and observer of this
    // program; the current process starts listening at once when it observes something already.
    // Calling it again changes nothing.
    static void install();
    // Sends `name` to every other listening process of the current device; answers how many
    // took it. Nothing is sent for a name that is not well formed.
    static std::size_t send(const std::string& name);
    static void drain();
    static bool isListening();
    // The current device's folder of sockets.
    static std::filesystem::path folder();
};

} // namespace platform
