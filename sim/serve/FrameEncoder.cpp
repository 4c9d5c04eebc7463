/*
 * Runs one thread that shrinks, compares, encodes and publishes pictures left in a single slot.
 * submit() fills the slot and wakes the thread, and work() empties it, under a mutex that also
 * guards the ending flag and the published count. The last frame's pixels belong to the thread
 * alone and need no lock.
 */
#include "FrameEncoder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iostream>

#include <render/BoxBlur.h>
#include <render/PngEncoder.h>

#include "Base64.h"

namespace sim::serve {

// m_thread is declared last in the class, so the other members are ready before work() starts
// using them.
FrameEncoder::FrameEncoder(FrameHub& hub, int reduction)
    : m_hub(hub), m_reduction(std::clamp(reduction, 1, 16)), m_thread([this] { work(); })
{
}

FrameEncoder::~FrameEncoder()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void FrameEncoder::submit(render::Surface picture)
{
    // Declared outside the locked block, so a displaced picture is let go after the mutex is
    // released.
    render::Surface replaced;
    {
        std::lock_guard lock(m_mutex);
        replaced = std::move(m_waiting);
        m_waiting = std::move(picture);
    }
    m_wake.notify_one();
}

uint64_t FrameEncoder::published() const
{
    std::lock_guard lock(m_mutex);
    return m_published;
}

bool FrameEncoder::sameAsLast(const render::Surface& picture) const
{
    const int w = picture.width(), h = picture.height(), stride = picture.stride();
    if (w != m_lastWidth || h != m_lastHeight)
        return false;
    const uint8_t* pixels = picture.data();
    const size_t row = static_cast<size_t>(w) * 4;
    // Compares row by row because the stride may exceed the pixel bytes: a row 100 pixels wide
    // compares 400 bytes and skips any padding.
    for (int y = 0; y < h; ++y)
        if (std::memcmp(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), m_lastPixels.data() + static_cast<size_t>(y) * row, row) != 0)
            return false;
    return true;
}

void FrameEncoder::work()
{
    for (;;) {
        render::Surface picture;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_ending || m_waiting; });
            if (m_ending)
                return;
            picture = std::move(m_waiting);
        }
        if (m_reduction > 1)
            picture = render::BoxBlur::downsample(picture.get(), 0, 0, picture.width(), picture.height(), m_reduction);
        if (!picture || sameAsLast(picture))
            continue;
        // The fastest compression: a frame is sent once and replaced a moment later.
        auto png = render::PngEncoder::encode(picture.get(), render::PngEncoder::Effort::Fastest);
        if (!png) {
            std::cerr << "duskwell serve: a frame could not be encoded: " << png.error().message << "\n";
            // The remembered pixels stay unchanged, so the same picture is tried again if it is
            // submitted later.
            continue;
        }
        m_hub.publish("frame", Base64::encode(*png));
        const int w = picture.width(), h = picture.height(), stride = picture.stride();
        const size_t row = static_cast<size_t>(w) * 4;
        m_lastPixels.resize(row * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(m_lastPixels.data() + static_cast<size_t>(y) * row, picture.data() + static_cast<size_t>(y) * static_cast<size_t>(stride), row);
        m_lastWidth = w, m_lastHeight = h;
        // Counted after publish() has returned, so a reader who sees the new number knows the hub
        // already has the frame.
        std::lock_guard lock(m_mutex);
        ++m_published;
    }
}

} // namespace sim::serve
