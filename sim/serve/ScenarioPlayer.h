#pragma once
// ScenarioPlayer: `serve --player-process FILE`, the process that plays a scenario for the page
// in virtual time, started by ScenarioSession with its channels on descriptors 3, 4, ...
//
// It plays the whole scenario once, forking a checkpoint of the world every so often (a process
// that waits, its world as it stood: every object, the run loop, the clock, and a copy of the
// device's /var), and answers on channel 0 with the timeline: every step with its time, line
// and source text, each expectation's outcome, the trace, the checkpoints' times. Checkpoint k
// then waits on channel k + 1 for "fork": it puts its /var copy back and forks a worker, which
// takes "advance SECONDS" (plays on to that instant and answers a JSON line with its position,
// the read-out and the frame as a base64 PNG) until "quit". A scrub anywhere costs a fork of the
// nearest checkpoint before the instant and the play from there, which the checkpoint spacing
// bounds (kCheckpointCost of playing between two, at most). The whole first play runs in a process of its
// own, so no process of the world's keeps a thread that would take a worker's Darwin posts;
// this one only waits, reaps the orphans and removes the device folder when channel 0 closes.
#include <filesystem>

namespace sim::serve {

struct PlayerProcessOptions {
    std::filesystem::path scenario;
    int channels = 0;  // descriptors 3 .. 3 + channels - 1
    int reduction = 1; // frames are reduced by this whole factor
};

class ScenarioPlayer {
public:
    // The most checkpoints; a new one follows after this much real time of play, or this much
    // of the phone's time, whichever comes first.
    static constexpr int kMaxCheckpoints = 64;
    static constexpr double kCheckpointCost = 0.025;
    static constexpr double kCheckpointStride = 3600;

    static int runProcess(const PlayerProcessOptions& options);
};

} // namespace sim::serve
