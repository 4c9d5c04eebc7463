#include "FadeRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <render/SubtreePieces.h>

#include "SrgbCurve.h"

namespace sim::report {

namespace {

uint64_t mixed(uint64_t v)
{
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ull;
    return v ^ (v >> 33);
}

} // namespace

FadeRun::FadeRun(std::vector<const UIView*> views, const render::Surface& picture, const FrameScan& scan, render::Surface thumbnail)
    : m_views(std::move(views)), m_pixels(static_cast<double>(scan.width()) * static_cast<double>(scan.height())), m_hash(scan.hash()),
      m_thumbnail(std::move(thumbnail))
{
    const size_t lit = scan.litCount();
    m_indices.assign(scan.litIndices(), scan.litIndices() + lit);
    m_colours.resize(lit);
    const auto width = static_cast<uint32_t>(scan.width());
    for (size_t i = 0; i < lit; ++i) {
        const uint32_t place = m_indices[i];
        uint32_t argb = 0;
        std::memcpy(&argb, picture.data() + static_cast<size_t>(place / width) * static_cast<size_t>(picture.stride()) + (place % width) * 4, 4);
        m_colours[i] = argb;
        ++m_counts[(argb >> 16) & 0xff];
        ++m_counts[(argb >> 8) & 0xff];
        ++m_counts[argb & 0xff];
    }
}

uint8_t FadeRun::level(double alpha)
{
    // Fainter than the renderer draws at all, it is black.
    if (!(alpha >= render::kFaint))
        return 0;
    return static_cast<uint8_t>(std::lround(std::min(alpha, 1.0) * 255));
}

uint8_t FadeRun::scaled(uint8_t value, uint8_t level)
{
    // The compositor's exact v × m / 255, rounded to nearest.
    const unsigned t = unsigned{value} * level + 0x80;
    return static_cast<uint8_t>(((t >> 8) + t) >> 8);
}

double FadeRun::light(uint8_t level) const
{
    const auto& t = SrgbCurve::table();
    double sum = 0;
    for (unsigned v = 1; v < 256; ++v)
        if (m_counts[v] > 0)
            sum += m_counts[v] * t[scaled(static_cast<uint8_t>(v), level)];
    return m_pixels > 0 ? sum / 3.0 / m_pixels : 0.0;
}

uint64_t FadeRun::hash(uint8_t level) const
{
    if (level == 255)
        return m_hash;
    if (level == 0)
        return 0; // black, as a frame with no lit pixel hashes
    return mixed(m_hash ^ mixed(level));
}

void FadeRun::owe(uint8_t level, double seconds)
{
    if (!(seconds > 0) || level == 0)
        return;
    const auto& t = SrgbCurve::table();
    for (unsigned v = 1; v < 256; ++v)
        m_owed[v] += seconds * t[scaled(static_cast<uint8_t>(v), level)];
    m_owes = true;
}

void FadeRun::payInto(ExposureMap& map)
{
    if (!m_owes)
        return;
    map.addScaled(m_indices.data(), m_colours.data(), m_indices.size(), m_owed);
    m_owed.fill(0);
    m_owes = false;
}

render::Surface FadeRun::thumbnail(uint8_t level) const
{
    if (!m_thumbnail)
        return {};
    render::Surface out = render::Surface::create(m_thumbnail.width(), m_thumbnail.height());
    if (!out)
        return out;
    std::array<uint32_t, 256> red{}, green{}, blue{};
    for (unsigned v = 0; v < 256; ++v) {
        const uint32_t c = scaled(static_cast<uint8_t>(v), level);
        red[v] = c << 16, green[v] = c << 8, blue[v] = c;
    }
    // The sizes are asked of cairo once, not for every pixel.
    const int width = out.width(), height = out.height();
    const auto inStride = static_cast<size_t>(m_thumbnail.stride()), outStride = static_cast<size_t>(out.stride());
    const uint8_t* inData = m_thumbnail.data();
    uint8_t* outData = out.mutableData();
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(inData + static_cast<size_t>(y) * inStride);
        auto* o = reinterpret_cast<uint32_t*>(outData + static_cast<size_t>(y) * outStride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = in[x];
            o[x] = 0xff000000u | red[(p >> 16) & 0xff] | green[(p >> 8) & 0xff] | blue[p & 0xff];
        }
    }
    out.markDirty();
    return out;
}

} // namespace sim::report
