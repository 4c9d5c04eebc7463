/*
 * Starts the player process with one socket for the first play and one for each possible
 * checkpoint, then turns transport requests into frames, read-outs and positions on the hub. act()
 * only checks a request and queues a task. run() executes the tasks, works out the instant to show
 * and passes it through show() to ask(), which talks to a worker. start() has to succeed before
 * run(), because it fills the checkpoints, step times, duration and timeline that the other
 * methods read. m_wakeMutex guards only the two wake flags, while the transport fields change on
 * the thread inside run().
 */
#include "ScenarioSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "ChildSignals.h"
#include "ControlArgs.h"
#include "ScenarioPlayer.h"

namespace sim::serve {

namespace {

using Steady = std::chrono::steady_clock;
constexpr size_t kMaxAnswer = 256u * 1024 * 1024;
// About 30 frames a second. run() counts it from the start of the previous show, so the time spent
// drawing comes out of the wait.
constexpr auto kFrameInterval = std::chrono::milliseconds(33);
// As fast as it draws: one frame per step, and at least one a minute of the phone's time.
constexpr double kFastestStride = 60;

TimeReply refusal(int status, const std::string& message) { return {status, message + "\n", "text/plain; charset=utf-8", {}}; }

// Fixed notation keeps exponents out of the request: 0.1 is sent as 0.100000000. The 1e-9
// tolerances in nextStop() and stepFrom() match its last digit.
std::string secondsText(double t)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.9f", t);
    return buffer;
}

} // namespace

ScenarioSession::ScenarioSession(ScenarioSessionOptions options, FrameHub& hub)
    : m_options(std::move(options)), m_hub(hub), m_queue([this] {
          // The flag is set under the mutex, so a post that lands between run()'s take and its
          // wait is remembered and not slept through.
          std::lock_guard lock(m_wakeMutex);
          m_woken = true;
          m_wake.notify_all();
      })
{
}

ScenarioSession::~ScenarioSession()
{
    // Closed here as well as in run(), because a start() that throws leads here without run() ever
    // being called.
    m_queue.close();
    endPlayer();
}

void ScenarioSession::endPlayer()
{
    // Closed channels end the checkpoints and their workers, and then the player itself.
    m_channels.clear();
    // Nothing was spawned, or it is already reaped. A pid of -1 must not get further, since
    // waitpid() and kill() would take it to mean more than one process.
    if (m_pid <= 0)
        return;
    const auto deadline = Steady::now() + std::chrono::seconds(5);
    int status = 0;
    // Zero means the player is still running; its pid, or an error, ends the loop. After five
    // seconds of polling it is killed and reaped, so no zombie stays behind.
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (Steady::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
}

void ScenarioSession::start()
{
    // The sockets must exist before the spawn, when the number of checkpoints is still unknown, so
    // the most there can be are made: 1 + 64 = 65, which become descriptors 3 to 67 in the player.
    const int count = 1 + ScenarioPlayer::kMaxCheckpoints;
    std::vector<int> theirs;
    auto closeTheirs = [&] {
        for (int fd : theirs)
            ::close(fd);
    };
    for (int k = 0; k < count; ++k) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            closeTheirs();
            throw std::runtime_error(std::string("cannot make the player's channels: ") + std::strerror(errno));
        }
        // m_channels takes this end at once, so a failure further on leaves only the player's ends
        // for closeTheirs().
        m_channels.emplace_back(pair[0]);
        // Above every descriptor the player is given, so that placing one never overwrites another.
        const int high = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 3 + count);
        ::close(pair[1]);
        if (high < 0) {
            closeTheirs();
            throw std::runtime_error(std::string("cannot make the player's channels: ") + std::strerror(errno));
        }
        theirs.push_back(high);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // dup2 clears close-on-exec on the copy. The player therefore keeps 3 to 67, while the
    // originals, at 68 and above, close when it is executed.
    for (int k = 0; k < count; ++k)
        posix_spawn_file_actions_adddup2(&actions, theirs[static_cast<size_t>(k)], 3 + k);
    const ChildSignals signals; // a program of its own, taking signals as any program does
    std::vector<std::string> args{m_options.program.string(), "serve", "--player-process", m_options.scenario.string(),
                                  "--player-channels", std::to_string(count), "--player-reduction", std::to_string(m_options.reduction)};
    // The pointers lead into the strings of args, which must stay unchanged until posix_spawn has
    // returned.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, m_options.program.c_str(), &actions, signals.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Done whether or not the spawn worked. While this process held the player's ends open, the
    // death of the player would never show as an end of file on ours.
    closeTheirs();
    if (spawned != 0) {
        // A failed spawn leaves the pid unspecified, and endPlayer() must not wait for whatever it
        // holds.
        m_pid = -1;
        throw std::runtime_error(m_options.program.string() + " cannot be started: " + std::strerror(spawned));
    }

    std::string problem;
    auto line = m_channels[0].readAnswer(Steady::now() + m_options.firstPlayTimeout, kMaxAnswer, problem);
    if (!line)
        throw std::runtime_error("the player's first play did not finish: " + problem);
    // Parsing without exceptions yields a discarded value for malformed text, which the object
    // test refuses along with any other wrong answer.
    auto timeline = nlohmann::json::parse(*line, nullptr, false);
    if (!timeline.is_object())
        throw std::runtime_error("the player answered something that is not a timeline");
    // The order matters: checkpoint k here is the one that listens on channel k + 1.
    for (const auto& c : timeline.value("checkpoints", nlohmann::json::array()))
        m_checkpoints.push_back({c.value("time", 0.0)});
    if (m_checkpoints.empty()) {
        std::string why;
        for (const auto& e : timeline.value("errors", nlohmann::json::array()))
            why += (why.empty() ? "" : "; ") + e.get<std::string>();
        throw std::runtime_error("the scenario did not boot" + (why.empty() ? std::string() : ": " + why));
    }
    m_duration = timeline.value("duration", 1.0);
    // Only a time later than the last one kept is added, so 0, 2, 2, 5 becomes 0, 2, 5. The binary
    // searches rely on this order.
    for (const auto& s : timeline["steps"]) {
        const double t = s.value("time", 0.0);
        if (m_stepTimes.empty() || t > m_stepTimes.back())
            m_stepTimes.push_back(t);
    }
    // This moves the timeline away, so everything read from it has to come earlier. Invalid UTF-8
    // in the source text is replaced, where the default would throw.
    m_timeline = nlohmann::json{{"mode", "scenario"}, {"timeline", std::move(timeline)}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Rounds up, so a partly covered last pixel still counts: 375 points at scale 3 are 1125
    // pixels, and a reduction of 2 gives 563.
    const auto reduced = [this](double points) {
        return static_cast<int>((std::lround(points * m_options.screenScale) + m_options.reduction - 1) / m_options.reduction);
    };
    m_hub.publish("screen", nlohmann::json{{"width", m_options.screenWidth},
                                           {"height", m_options.screenHeight},
                                           {"pixelWidth", reduced(m_options.screenWidth)},
                                           {"pixelHeight", reduced(m_options.screenHeight)}}
                                .dump());
}

// The flag stays set, so a stop that comes before run() ends it at its first check.
void ScenarioSession::stop()
{
    std::lock_guard lock(m_wakeMutex);
    m_stopping = true;
    m_wake.notify_all();
}

// Does nothing without a worker. The channel stays open, because the checkpoint behind it can be
// forked again.
void ScenarioSession::dropWorker()
{
    if (m_worker >= 0)
        m_channels[static_cast<size_t>(m_worker) + 1].write("quit");
    m_worker = -1;
}

// False means that a fresh worker is worth a try. True can still come with an error in the reply,
// which show() reports.
bool ScenarioSession::ask(double time, nlohmann::json& reply)
{
    // The last checkpoint at or before the time wins: with 0, 40 and 90, an instant of 75 picks
    // index 1. Index 0 also serves a time before them all.
    size_t best = 0;
    for (size_t k = 0; k < m_checkpoints.size(); ++k)
        if (m_checkpoints[k].time <= time)
            best = k;
    // With checkpoints at 40 and 90 and a worker at 50, a request for 75 goes on. One for 45 lies
    // behind the worker, and one for 95 is nearer to the checkpoint at 90, so both fork anew.
    const bool goOn = m_worker >= 0 && !m_workerSpent && m_workerAt <= time && m_checkpoints[best].time <= m_workerAt;
    if (!goOn) {
        dropWorker();
        if (!m_channels[best + 1].write("fork"))
            return false;
        m_worker = static_cast<int>(best);
        m_workerAt = m_checkpoints[best].time;
        m_workerSpent = false;
    }
    LineChannel& channel = m_channels[static_cast<size_t>(m_worker) + 1];
    std::string problem;
    std::optional<std::string> line;
    if (channel.write("advance " + secondsText(time)))
        line = channel.readAnswer(Steady::now() + m_options.answerTimeout, kMaxAnswer, problem);
    else
        problem = "it has gone";
    if (!line) {
        std::cerr << "duskwell serve: the player did not show " << time << " s: " << problem << "\n";
        dropWorker();
        return false;
    }
    reply = nlohmann::json::parse(*line, nullptr, false);
    if (!reply.is_object()) {
        dropWorker();
        return false;
    }
    // The worker's own account of where it stands decides the next reuse, since it may have
    // stopped short of the time asked.
    m_workerAt = reply.value("position", time);
    m_workerSpent = reply.value("interrupted", false);
    return !reply.contains("error") || reply["error"] != "behind";
}

void ScenarioSession::show(double time)
{
    nlohmann::json reply;
    if (!ask(time, reply)) {
        // Behind or gone: once more from a fresh worker.
        dropWorker();
        if (!ask(time, reply))
            return;
    }
    // Reached only with an answer. If both attempts fail, the old position stands and nothing new
    // is shown.
    m_position = std::min(time, m_duration);
    if (reply.contains("error") && reply["error"].is_string())
        std::cerr << "duskwell serve: at " << time << " s: " << reply["error"].get<std::string>() << "\n";
    if (reply.contains("state") && reply["state"].is_object()) {
        reply["state"]["clockSpeed"] = m_speed;
        reply["state"]["time"] = m_position;
        m_hub.publish("state", reply["state"].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    if (reply.contains("frame") && reply["frame"].is_string())
        m_hub.publish("frame", reply["frame"].get<std::string>());
}

void ScenarioSession::publishPosition()
{
    m_hub.publish("position",
                  nlohmann::json{{"time", m_position}, {"duration", m_duration}, {"playing", m_playing}, {"speed", m_speed}}.dump());
}

// With steps at 5 and 200 and a duration of 210, going on from 5 stops at 65, 125, 185 and then
// 200. The tolerance keeps a stop from finding itself again.
double ScenarioSession::nextStop(double after) const
{
    auto it = std::upper_bound(m_stepTimes.begin(), m_stepTimes.end(), after + 1e-9);
    const double next = it == m_stepTimes.end() ? m_duration : *it;
    return std::min({next, after + kFastestStride, m_duration});
}

// With steps at 2, 5 and 9, going back from 7 gives 5 and from 5 gives 2. Before the first step
// the answer is 0, and after the last it is the duration.
double ScenarioSession::stepFrom(double time, int by) const
{
    if (by > 0) {
        auto it = std::upper_bound(m_stepTimes.begin(), m_stepTimes.end(), time + 1e-9);
        return it == m_stepTimes.end() ? m_duration : *it;
    }
    auto it = std::lower_bound(m_stepTimes.begin(), m_stepTimes.end(), time - 1e-9);
    return it == m_stepTimes.begin() ? 0 : *(it - 1);
}

void ScenarioSession::run()
{
    Steady::time_point lastShown{};
    for (;;) {
        {
            std::unique_lock lock(m_wakeMutex);
            if (m_stopping)
                break;
            // Cleared before the queue is taken: a task posted after the take sets it again, and
            // the check before the wait then goes round once more.
            m_woken = false;
        }
        for (auto& task : m_queue.take())
            task();
        const auto now = Steady::now();
        if (m_playing) {
            // Worked out from the anchor, not added up frame by frame: 1.5 s after starting at 20
            // with speed 10 it is 35. A slow frame thus skips ahead and play does not fall behind.
            double t = m_speed > 0 ? m_playFrom + std::chrono::duration<double>(now - m_playSince).count() * m_speed : nextStop(m_position);
            if (t >= m_duration) {
                t = m_duration;
                m_playing = false;
            }
            m_target = t;
            m_dirty = true;
        }
        // The flag starts out true, so the first pass shows the beginning without any request.
        if (m_dirty) {
            m_dirty = false;
            lastShown = now;
            show(m_target);
            publishPosition();
        }
        std::unique_lock lock(m_wakeMutex);
        if (m_stopping)
            break;
        if (m_woken)
            continue;
        // An early wake here does no harm, as the next pass computes the time afresh. At speed 0
        // the deadline has already passed, so the loop goes straight on.
        if (m_playing)
            m_wake.wait_until(lock, m_speed > 0 ? lastShown + kFrameInterval : Steady::now());
        else
            m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_woken || m_stopping; });
    }
    m_queue.close();
    dropWorker();
}

TimeReply ScenarioSession::describe() { return {200, m_timeline, "application/json", {}}; }

TimeReply ScenarioSession::download() { return refusal(404, "a played scenario records nothing: its file is the scenario"); }

// The 204 says only that the task is queued; what it leads to arrives through the hub.
TimeReply ScenarioSession::act(std::string_view body)
{
    MainQueue::Task task;
    try {
        ControlArgs args(body);
        const std::string what = args.choice("do", {"seek", "play", "pause", "step"});
        if (what == "seek") {
            const double t = args.number("time", 0, m_duration);
            // The anchors move too, so a seek during play carries on from the new instant.
            task = [this, t] {
                m_target = t;
                m_dirty = true;
                m_playFrom = t;
                m_playSince = Steady::now();
            };
        } else if (what == "play") {
            const double speed = args.optionalNumber("speed", 0, 60).value_or(m_speed);
            if (speed != 0 && speed != 1 && speed != 10 && speed != 60)
                throw BadArgument("\"speed\" must be 1, 10, 60 or 0 (as fast as it draws)");
            task = [this, speed] {
                m_speed = speed;
                if (m_target >= m_duration)
                    m_target = 0; // played to the end: from the start again
                m_playFrom = m_target;
                m_playSince = Steady::now();
                m_playing = true;
                m_dirty = true;
            };
        } else if (what == "pause") {
            task = [this] {
                m_playing = false;
                m_dirty = true;
            };
        } else {
            const double by = args.number("by", -1, 1);
            if (by != 1 && by != -1)
                throw BadArgument("\"by\" must be 1 or -1");
            // Steps from the target, not from the position shown, so two quick requests both
            // count: with steps at 2, 5 and 9, two forward from 2 reach 9.
            task = [this, by] {
                m_playing = false;
                m_target = stepFrom(m_target, static_cast<int>(by));
                m_dirty = true;
            };
        }
        // Comes before the post, so a body refused here changes nothing.
        args.finish();
    } catch (const BadArgument& e) {
        return refusal(400, std::string("time: ") + e.what());
    }
    if (!m_queue.post(std::move(task)))
        return refusal(503, "the player is shutting down");
    return {204, {}, "text/plain", {}};
}

} // namespace sim::serve
