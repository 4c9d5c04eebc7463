#include "FrameScan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <render/BoxBlur.h>

#include "SrgbCurve.h"

namespace sim::report {

namespace {

constexpr uint32_t kOpaqueBlack = 0xff000000u;
constexpr int kRun = 4;
constexpr uint64_t kBlackPair = uint64_t{kOpaqueBlack} << 32 | kOpaqueBlack;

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
    if (m_room < most) {
        m_indices = std::make_unique_for_overwrite<uint32_t[]>(most);
        m_lights = std::make_unique_for_overwrite<double[]>(most);
        m_room = most;
    }
    uint32_t* indices = m_indices.get();
    double* lights = m_lights.get();
    size_t lit = 0;
    // A third of each channel's linear light, so that a pixel's light is three loads and two
    // adds (a division per pixel held the loop up).
    static const std::array<double, 256> third = [] {
        std::array<double, 256> out{};
        for (size_t v = 0; v < out.size(); ++v)
            out[v] = SrgbCurve::table()[v] / 3.0;
        return out;
    }();
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        if (m_blackRow[static_cast<size_t>(y)])
            continue; // most rows of a night frame are: they hold no light and change no hash
        const uint32_t* row = rowOf(frame, y);
        // A lit row is mostly black too: its lit span is found four pixels, two words, at a
        // time from each end.
        auto blackRun = [&](int x) {
            uint64_t a = 0, b = 0;
            std::memcpy(&a, row + x, sizeof a);
            std::memcpy(&b, row + x + 2, sizeof b);
            return a == kBlackPair && b == kBlackPair;
        };
        int x0 = 0, x1 = w;
        while (x0 + kRun <= w && blackRun(x0))
            x0 += kRun;
        while (x1 - kRun >= x0 && blackRun(x1 - kRun))
            x1 -= kRun;
        const uint32_t rowPlace = static_cast<uint32_t>(y) * static_cast<uint32_t>(w);
        // Inside the span every pixel is taken the same way, without a branch: a black pixel's
        // light is the table's 0 for each channel, and it is written and then written over.
        // The light is summed four ways, so that no pixel's addition waits on the one before.
        double rowSums[4] = {0, 0, 0, 0};
        auto take = [&](int x, double& rowSum) {
            const uint32_t argb = row[x];
            const uint32_t place = rowPlace + static_cast<uint32_t>(x);
            const bool isLit = argb != kOpaqueBlack;
            // Each lit pixel with its place (which is all a frame holds), mixed and summed, so
            // that no pixel waits for the one before: a collision among one run's frames is
            // not a worry.
            const uint64_t mix = pixelHash(place, argb);
            hash += isLit ? mix : 0;
            // A pixel's light is the mean of its channels' linear light (a table per channel:
            // one for every 0xRRGGBB would be large, and the sum of three is exact enough).
            const double light = third[(argb >> 16) & 0xff] + third[(argb >> 8) & 0xff] + third[argb & 0xff];
            rowSum += light;
            indices[lit] = place;
            lights[lit] = light;
            lit += isLit ? 1 : 0;
        };
        int x = x0;
        for (; x + 4 <= x1; x += 4) {
            take(x, rowSums[0]);
            take(x + 1, rowSums[1]);
            take(x + 2, rowSums[2]);
            take(x + 3, rowSums[3]);
        }
        for (; x < x1; ++x)
            take(x, rowSums[0]);
        const double rowSum = (rowSums[0] + rowSums[1]) + (rowSums[2] + rowSums[3]);
        sum += rowSum;
    }
    m_lit = lit;
    m_light = sum / (static_cast<double>(w) * static_cast<double>(h));
    m_hash = hash;
}

render::Surface FrameScan::reduced(const render::Surface& frame, int factor) const
{
    // A block of black rows reduces to opaque black, so only the bands of blocks holding a lit
    // row are read.
    factor = std::clamp(factor, 1, 16);
    const int w = frame.width(), h = frame.height();
    const int sh = (h + factor - 1) / factor;
    render::Surface out = render::Surface::create((w + factor - 1) / factor, sh);
    if (!out)
        return out;
    uint8_t* data = out.mutableData();
    const auto stride = static_cast<size_t>(out.stride());
    for (int y = 0; y < sh; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride), out.width(), 0xff000000u);
    auto lit = [&](int block) {
        for (int k = 0; k < factor; ++k)
            if (!blackRow(std::min(block * factor + k, h - 1)))
                return true;
        return false;
    };
    for (int block = 0; block < sh;) {
        if (!lit(block)) {
            ++block;
            continue;
        }
        int end = block + 1;
        while (end < sh && lit(end))
            ++end;
        const int y0 = block * factor, y1 = std::min(h, end * factor);
        const render::Surface band = render::BoxBlur::downsample(frame.get(), 0, y0, w, y1 - y0, factor);
        for (int y = 0; y < band.height(); ++y)
            std::memcpy(data + static_cast<size_t>(block + y) * stride, band.data() + static_cast<size_t>(y) * static_cast<size_t>(band.stride()),
                        static_cast<size_t>(band.width()) * 4);
        block = end;
    }
    out.markDirty();
    return out;
}

} // namespace sim::report
