#include "FrameScan.h"

#include <cstring>

#include "SrgbCurve.h"

namespace sim::report {

namespace {

constexpr uint32_t kOpaqueBlack = 0xff000000u;
constexpr int kRun = 8;

const uint32_t* rowOf(const render::Surface& frame, int y)
{
    return reinterpret_cast<const uint32_t*>(frame.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.stride()));
}

} // namespace

void FrameScan::rows(const render::Surface& frame)
{
    m_width = frame ? frame.width() : 0;
    m_height = frame ? frame.height() : 0;
    m_black.assign(static_cast<size_t>(m_width), kOpaqueBlack);
    m_blackRow.resize(static_cast<size_t>(m_height));
    const size_t bytes = m_black.size() * sizeof(uint32_t);
    for (int y = 0; y < m_height; ++y)
        m_blackRow[static_cast<size_t>(y)] = std::memcmp(rowOf(frame, y), m_black.data(), bytes) == 0;
}

bool FrameScan::sameAs(const render::Surface& frame, const FrameScan& theirs, const render::Surface& other) const
{
    if (!frame || !other || m_width != theirs.m_width || m_height != theirs.m_height || other.width() != m_width ||
        other.height() != m_height)
        return false;
    const size_t bytes = static_cast<size_t>(m_width) * sizeof(uint32_t);
    for (size_t y = 0; y < m_blackRow.size(); ++y) {
        const bool black = m_blackRow[y] != 0;
        if (black != (theirs.m_blackRow[y] != 0))
            return false;
        if (!black && std::memcmp(rowOf(frame, static_cast<int>(y)), rowOf(other, static_cast<int>(y)), bytes) != 0)
            return false;
    }
    return true;
}

void FrameScan::measure(const render::Surface& frame)
{
    m_indices.clear();
    m_lights.clear();
    m_light = 0;
    const int w = m_width, h = m_height;
    // FNV-1a over the pixels that are not black, each with its place (which is all a frame
    // holds): a collision among one run's frames is not a worry.
    uint64_t hash = 1469598103934665603ull;
    if (w <= 0 || h <= 0) {
        m_hash = hash;
        return;
    }
    const auto& t = SrgbCurve::table();
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        if (m_blackRow[static_cast<size_t>(y)])
            continue; // most rows of a night frame are: they hold no light and change no hash
        const uint32_t* row = rowOf(frame, y);
        double rowSum = 0;
        for (int x = 0; x < w; ++x) {
            // A lit row is mostly black too: eight black pixels at a time are passed over.
            while (x + kRun <= w && std::memcmp(row + x, m_black.data(), sizeof(uint32_t) * kRun) == 0)
                x += kRun;
            if (x >= w)
                break;
            const uint32_t argb = row[x];
            if (argb == kOpaqueBlack)
                continue;
            const auto place = static_cast<uint32_t>(y) * static_cast<uint32_t>(w) + static_cast<uint32_t>(x);
            hash = (hash ^ (static_cast<uint64_t>(place) << 32 | argb)) * 1099511628211ull;
            // A pixel's light is the mean of its channels' linear light (a table per channel:
            // one for every 0xRRGGBB would be large, and the sum of three is exact enough).
            const double light = (t[(argb >> 16) & 0xff] + t[(argb >> 8) & 0xff] + t[argb & 0xff]) / 3.0;
            rowSum += light;
            m_indices.push_back(place);
            m_lights.push_back(light);
        }
        sum += rowSum;
    }
    m_light = sum / (static_cast<double>(w) * static_cast<double>(h));
    m_hash = hash;
}

} // namespace sim::report
