/*
 * Runs the settings pane as a child process and gathers its exit status and error text. The
 * child's standard error goes into a pipe that is drained to its end before the child is waited
 * for, so a long message cannot fill the pipe and stall both sides. A failure to start comes back
 * in the same result, with exitStatus left at -1.
 */
#include "PaneProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <foundation/FileDescriptor.h>

namespace sim {

std::filesystem::path PaneProcess::command()
{
    // An empty DUSKWELL_COMMAND counts as unset.
    if (const char* chosen = std::getenv("DUSKWELL_COMMAND"); chosen && *chosen)
        return chosen;
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("/proc/self/exe") : self;
}

PaneProcessResult PaneProcess::run(const std::filesystem::path& device, const std::vector<std::string>& arguments)
{
    PaneProcessResult result;
    const std::string program = command().string();
    std::vector<std::string> args{program, "settings", "--device", device.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers refer into args, which must stay unchanged until posix_spawn returns.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        result.errors = std::string("cannot start the settings pane: ") + std::strerror(errno);
        return result;
    }
    platform::FileDescriptor fromPane(ends[0]), toParent(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The duplicate on standard error lacks O_CLOEXEC and survives the exec, while both original
    // pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, toParent.get(), STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    toParent.reset(); // the pane holds the only writing end: its end is the end of its errors
    if (spawned != 0) {
        // posix_spawn returns its error number, so the message uses that and not errno.
        result.errors = program + ": cannot be started: " + std::strerror(spawned);
        return result;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fromPane.get(), buffer, sizeof buffer);
        if (n > 0)
            result.errors.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    fromPane.reset();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal keeps exitStatus at -1.
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    while (!result.errors.empty() && result.errors.back() == '\n')
        result.errors.pop_back();
    return result;
}

} // namespace sim
