#include "FrameScan.h"

#include <algorithm>
#include <cstring>

#include "SrgbCurve.h"

namespace sim::report {

namespace {

constexpr uint32_t kOpaqueBlack = 0xff000000u;
constexpr int kRun = 4;
constexpr uint64_t kBlackPair = uint64_t{kOpaqueBlack} << 32 | kOpaqueBlack;

__extension__ using Product = unsigned __int128;

// A 64-bit mix from one full multiply, folded: every input bit moves many output bits, and no
// two inputs give the same product.
uint64_t mixed(uint64_t v)
{
    const Product p = static_cast<Product>(v ^ 0x9e3779b97f4a7c15ull) * 0xff51afd7ed558ccdull;
    return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}

const uint32_t* rowOf(const render::Surface& frame, int y)
{
    return reinterpret_cast<const uint32_t*>(frame.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.stride()));
}

} // namespace

void FrameScan::rows(const render::Surface& frame, int begin, int end)
{
    m_width = frame ? frame.width() : 0;
    m_height = frame ? frame.height() : 0;
    m_black.assign(static_cast<size_t>(m_width), kOpaqueBlack);
    m_blackRow.assign(static_cast<size_t>(m_height), 1);
    const size_t bytes = m_black.size() * sizeof(uint32_t);
    for (int y = std::max(0, begin); y < std::min(m_height, end); ++y)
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
    m_light = 0;
    m_lit = 0;
    const int w = m_width, h = m_height;
    uint64_t hash = 0;
    if (w <= 0 || h <= 0) {
        m_hash = hash;
        return;
    }
    // Room for every pixel, so that the loop below only stores.
    const size_t most = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (m_indices.size() < most) {
        m_indices.resize(most);
        m_lights.resize(most);
    }
    uint32_t* indices = m_indices.data();
    double* lights = m_lights.data();
    size_t lit = 0;
    const auto& t = SrgbCurve::table();
    double sum = 0;
    uint32_t lastArgb = kOpaqueBlack;
    double lastLight = 0;
    for (int y = 0; y < h; ++y) {
        if (m_blackRow[static_cast<size_t>(y)])
            continue; // most rows of a night frame are: they hold no light and change no hash
        const uint32_t* row = rowOf(frame, y);
        double rowSum = 0;
        auto take = [&](int x) {
            const uint32_t argb = row[x];
            if (argb == kOpaqueBlack)
                return;
            const auto place = static_cast<uint32_t>(y) * static_cast<uint32_t>(w) + static_cast<uint32_t>(x);
            // Each lit pixel with its place (which is all a frame holds), mixed and summed, so
            // that no pixel waits for the one before: a collision among one run's frames is
            // not a worry.
            hash += mixed(static_cast<uint64_t>(place) << 32 | argb);
            // A pixel's light is the mean of its channels' linear light (a table per channel:
            // one for every 0xRRGGBB would be large, and the sum of three is exact enough).
            // Neighbours inside a stroke share a colour, and its light.
            if (argb != lastArgb) {
                lastArgb = argb;
                lastLight = (t[(argb >> 16) & 0xff] + t[(argb >> 8) & 0xff] + t[argb & 0xff]) / 3.0;
            }
            rowSum += lastLight;
            indices[lit] = place;
            lights[lit] = lastLight;
            ++lit;
        };
        // A lit row is mostly black too: four black pixels at a time, two words, are passed over.
        int x = 0;
        for (; x + kRun <= w; x += kRun) {
            uint64_t a = 0, b = 0;
            std::memcpy(&a, row + x, sizeof a);
            std::memcpy(&b, row + x + 2, sizeof b);
            if (a == kBlackPair && b == kBlackPair)
                continue;
            for (int k = 0; k < kRun; ++k)
                take(x + k);
        }
        for (; x < w; ++x)
            take(x);
        sum += rowSum;
    }
    m_lit = lit;
    m_light = sum / (static_cast<double>(w) * static_cast<double>(h));
    m_hash = hash;
}

} // namespace sim::report
