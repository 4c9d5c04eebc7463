#pragma once
// FrameEncoder: turns the screens the main thread draws into "frame" messages on its own
// thread, so encoding never holds up the phone. submit() hands a picture over, replacing one
// that is still waiting: only the newest is ever encoded. Each picture is first reduced by the
// encoder's whole factor (the mean of each factor × factor block), then skipped when its
// pixels equal the last one published, so every frame a page receives shows something new.
// Frames are published as base64 PNG. The thread ends with the encoder (a waiting picture
// dropped).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <render/Surface.h>

#include "FrameHub.h"

namespace sim::serve {

class FrameEncoder {
public:
    // `reduction`: 1 (as drawn) to 16.
    FrameEncoder(FrameHub& hub, int reduction);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    void submit(render::Surface picture);
    // Frames published so far (pictures that differed from the one before).
    uint64_t published() const;

private:
    void work();
    bool sameAsLast(const render::Surface& picture) const;

    FrameHub& m_hub;
    const int m_reduction;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    render::Surface m_waiting;
    bool m_ending = false;
    uint64_t m_published = 0;
    // Touched by the worker only.
    std::vector<uint8_t> m_lastPixels;
    int m_lastWidth = 0, m_lastHeight = 0;
    std::thread m_thread;
};

} // namespace sim::serve
