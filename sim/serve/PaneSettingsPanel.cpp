/*
 * Keeps one child process running the settings pane and talks to it in JSON lines over two pipes.
 * describe, change and respring all go through request, which starts the child when there is none,
 * writes one line and waits for one answer. m_mutex is held for that whole exchange, because
 * answers carry no identifier and are matched to requests only by order. A failed write or read
 * ends the child, and the next request starts a fresh one. start, readLine and end expect the
 * mutex to be held already.
 */
#include "PaneSettingsPanel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "ChildSignals.h"

namespace sim::serve {

namespace {

// 1048576 bytes, tested while the buffer holds no complete line.
constexpr size_t kMaxAnswer = 1 << 20;

ControlError unavailable(const std::string& why) { return {503, "the settings pane is not answering: " + why}; }

} // namespace

PaneSettingsPanel::PaneSettingsPanel(std::filesystem::path program, std::filesystem::path device, std::chrono::milliseconds timeout)
    : m_program(std::move(program)), m_device(std::move(device)), m_timeout(timeout)
{
}

// Taking the lock waits for a request in progress before the child is ended.
PaneSettingsPanel::~PaneSettingsPanel()
{
    std::lock_guard lock(m_mutex);
    end();
}

// Gives the text a control takes: true becomes "true" and 0.5 becomes "0.5". Nothing comes back
// for infinities, for strings over 64 bytes, or for null, arrays and objects.
std::optional<std::string> PaneSettingsPanel::controlText(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_number()) {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        char buffer[32];
        // to_chars writes the shortest text that reads back as the same double and ignores the
        // locale, so the decimal mark is a point everywhere.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
        return ec == std::errc() ? std::optional<std::string>(std::string(buffer, end)) : std::nullopt;
    }
    if (value.is_string() && value.get_ref<const std::string&>().size() <= 64)
        return value.get<std::string>();
    return std::nullopt;
}

// Spawns the child and waits for its first line, which must say it is ready. On failure problem
// holds the reason and m_pid is -1, so a later request can try again.
bool PaneSettingsPanel::start(std::string& problem)
{
    int in[2], out[2];
    // Close-on-exec keeps the child from inheriting the parent's ends. If it held a copy of the
    // write end of its own input, it would never see that input end. The dup2 actions below make
    // copies without the flag.
    if (::pipe2(in, O_CLOEXEC) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        problem = std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const ChildSignals signals; // a program of its own, taking signals as any program does

    std::vector<std::string> args{m_program.string(), "serve", "--pane-process", m_device.string()};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop and must
    // outlive the spawn.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, m_program.c_str(), &actions, signals.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // posix_spawn returns the error number itself and does not report through errno.
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        // request takes a positive m_pid to mean a running child, so no value may be left over
        // from the failed spawn.
        m_pid = -1;
        problem = m_program.string() + " cannot be started: " + std::strerror(spawned);
        return false;
    }
    m_toPane = in[1];
    m_fromPane = out[0];
    // Bytes from an earlier child must not be read as this one's ready line.
    m_buffer.clear();
    auto ready = readLine(std::chrono::steady_clock::now() + m_timeout, problem);
    if (!ready || !ready->value("ready", false)) {
        // The child's own reason for not loading is more useful than the general one.
        if (ready && ready->contains("error") && (*ready)["error"].is_string())
            problem = (*ready)["error"].get<std::string>();
        end();
        return false;
    }
    return true;
}

// Answers the next whole line as a JSON object. Bytes after the newline stay in m_buffer for the
// next call, and a partial line stays there while more is read.
std::optional<nlohmann::json> PaneSettingsPanel::readLine(std::chrono::steady_clock::time_point deadline, std::string& problem)
{
    for (;;) {
        if (auto newline = m_buffer.find('\n'); newline != std::string::npos) {
            auto answer = nlohmann::json::parse(m_buffer.substr(0, newline), nullptr, false);
            m_buffer.erase(0, newline + 1);
            if (answer.is_discarded() || !answer.is_object()) {
                problem = "it answered something that is not a JSON object";
                return std::nullopt;
            }
            return answer;
        }
        if (m_buffer.size() > kMaxAnswer) {
            problem = "its answer is too long";
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            problem = "no answer in time";
            return std::nullopt;
        }
        pollfd fd{m_fromPane, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue; // the deadline decides
        char chunk[4096];
        const ssize_t n = ::read(m_fromPane, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            problem = "the pane's process ended";
            return std::nullopt;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

// Closes both pipes and reaps the child, so that no zombie is left. It can be called when nothing
// is running.
void PaneSettingsPanel::end()
{
    if (m_toPane >= 0)
        ::close(m_toPane); // the end of its input: a healthy pane ends by itself
    if (m_fromPane >= 0)
        ::close(m_fromPane);
    m_toPane = m_fromPane = -1;
    if (m_pid > 0) {
        int status = 0;
        pid_t done = 0;
        // Up to 100 tries 10 ms apart, about one second for the child to leave by itself. Zero
        // means it is still running, while its pid or -1 ends the loop.
        for (int i = 0; i < 100 && (done = ::waitpid(m_pid, &status, WNOHANG)) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Still running after that second: it is killed, and the blocking wait then collects it.
        if (done == 0) {
            ::kill(m_pid, SIGKILL);
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    m_pid = -1;
}

PaneSettingsPanel::Answer PaneSettingsPanel::request(const nlohmann::json& line)
{
    std::lock_guard lock(m_mutex);
    std::string problem;
    if (m_pid <= 0 && !start(problem))
        return unavailable(problem);
    const std::string text = line.dump() + "\n";
    size_t written = 0;
    // A pipe may take only part of the line, so writing goes on from the first byte not yet taken.
    while (written < text.size()) {
        const ssize_t n = ::write(m_toPane, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            end();
            return unavailable("the pane's process ended");
        }
        written += static_cast<size_t>(n);
    }
    auto answer = readLine(std::chrono::steady_clock::now() + m_timeout, problem);
    if (!answer) {
        // The child cannot be kept after a missed answer: if that answer came late, the next
        // request would take it for its own.
        end();
        return unavailable(problem);
    }
    // Only refusals carry a status. A missing "error" is added as null by operator[], which is no
    // string, so the general words are used instead.
    if (answer->contains("status")) {
        const auto& status = (*answer)["status"];
        const auto& error = (*answer)["error"];
        return ControlError{status.is_number_integer() ? status.get<int>() : 503,
                            error.is_string() ? error.get<std::string>() : std::string("the pane refused")};
    }
    return *answer;
}

SettingsPanel::Description PaneSettingsPanel::describe()
{
    auto answer = request({{"op", "describe"}});
    if (auto* error = std::get_if<ControlError>(&answer))
        return *error;
    return std::get<nlohmann::json>(std::move(answer));
}

std::optional<ControlError> PaneSettingsPanel::change(const std::string& key, const nlohmann::json& value)
{
    auto text = controlText(value);
    // Refused before the pane is asked, so a bad value does not start a child.
    if (!text)
        return ControlError{400, "\"" + key + "\": a control takes true or false, a number or a colour text"};
    auto answer = request({{"op", "set"}, {"key", key}, {"value", *text}});
    if (auto* error = std::get_if<ControlError>(&answer))
        return *error;
    return std::nullopt;
}

std::optional<ControlError> PaneSettingsPanel::respring()
{
    auto answer = request({{"op", "respring"}});
    if (auto* error = std::get_if<ControlError>(&answer))
        return *error;
    return std::nullopt;
}

} // namespace sim::serve
