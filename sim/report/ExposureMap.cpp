#include "ExposureMap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <render/PngEncoder.h>

#include "SrgbCurve.h"

namespace sim::report {

namespace {

// A pixel's light (the mean of its channels' linear light) for every 0xRRGGBB would be a large
// table; the three channel tables summed are exact enough and cheap.
inline double pixelLight(uint32_t argb, const std::array<double, 256>& t)
{
    return (t[(argb >> 16) & 0xff] + t[(argb >> 8) & 0xff] + t[argb & 0xff]) / 3.0;
}

constexpr uint32_t kOpaqueBlack = 0xff000000u;

// Whether a row is all opaque black, in a loop the compiler turns into wide compares.
bool allBlack(const uint32_t* row, int width)
{
    uint32_t differs = 0;
    for (int x = 0; x < width; ++x)
        differs |= row[x] ^ kOpaqueBlack;
    return differs == 0;
}

} // namespace

ExposureMap::ExposureMap(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_exposure(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0.0)
{
}

void ExposureMap::add(const render::Surface& frame, double seconds) { add(frame, seconds, {0, 0, m_width, m_height}); }

void ExposureMap::add(const render::Surface& frame, double seconds, const Extent& extent)
{
    if (frame.width() != m_width || frame.height() != m_height)
        throw std::invalid_argument("a frame of " + std::to_string(frame.width()) + " x " + std::to_string(frame.height()) +
                                    " pixels on an exposure map of " + std::to_string(m_width) + " x " + std::to_string(m_height));
    if (!(seconds > 0))
        return;
    const auto& t = SrgbCurve::table();
    const uint8_t* data = frame.data();
    const auto stride = static_cast<size_t>(frame.stride());
    const int x0 = std::max(0, extent.x0), x1 = std::min(m_width, extent.x1);
    for (int y = std::max(0, extent.y0); y < std::min(m_height, extent.y1); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        if (allBlack(row + x0, x1 - x0))
            continue;
        double* out = &m_exposure[static_cast<size_t>(y) * static_cast<size_t>(m_width)];
        for (int x = x0; x < x1; ++x)
            if (row[x] != kOpaqueBlack) // most of a night frame is black, which adds nothing
                out[x] += pixelLight(row[x], t) * seconds;
    }
}

ExposureMap::Measure ExposureMap::measure(const render::Surface& frame)
{
    Measure m;
    const int w = frame.width(), h = frame.height();
    if (w <= 0 || h <= 0)
        return m;
    const auto& t = SrgbCurve::table();
    const uint8_t* data = frame.data();
    const auto stride = static_cast<size_t>(frame.stride());
    double sum = 0;
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    // FNV-1a over the pixels that are not black, each with its place (which is all a frame
    // holds): a collision among one run's frames is not a worry.
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        double rowSum = 0;
        int first = w, last = -1;
        if (allBlack(row, w))
            continue; // most rows of a night frame are: they hold no light and change no hash
        for (int x = 0; x < w; ++x) {
            if (row[x] != kOpaqueBlack) {
                const uint64_t place = static_cast<uint64_t>(y) * static_cast<uint64_t>(w) + static_cast<uint64_t>(x);
                hash = (hash ^ (place << 32 | row[x])) * 1099511628211ull;
                rowSum += pixelLight(row[x], t);
                first = std::min(first, x);
                last = x;
            }
        }
        if (last >= 0) {
            x0 = std::min(x0, first);
            x1 = std::max(x1, last + 1);
            y0 = std::min(y0, y);
            y1 = y + 1;
        }
        sum += rowSum;
    }
    m.light = sum / (static_cast<double>(w) * static_cast<double>(h));
    m.hash = hash;
    if (x1 > x0)
        m.extent = {x0, y0, x1, y1};
    return m;
}

ExposureMap::Peak ExposureMap::peak() const
{
    Peak p;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (at(x, y) > p.value)
                p = {at(x, y), x, y};
    // Pixels of one colour shown for the same time tie (a clock's digits and a ring of its
    // colour): the peak is then the one in the most exposed 3 x 3 neighbourhood, in the thick
    // of a stroke rather than on a thin line, and the first of those row by row.
    const double tie = p.value * (1 - 1e-12);
    double best = -1;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            if (at(x, y) < tie || p.value <= 0)
                continue;
            double around = 0;
            for (int v = std::max(0, y - 1); v <= std::min(m_height - 1, y + 1); ++v)
                for (int u = std::max(0, x - 1); u <= std::min(m_width - 1, x + 1); ++u)
                    around += at(u, v);
            if (around > best) {
                best = around;
                p = {p.value, x, y};
            }
        }
    return p;
}

uint32_t ExposureMap::colourOf(double share)
{
    // Black, dark red, orange, yellow, white: brighter means more worn, and it reads in grey too.
    static constexpr double stops[][3] = {{0, 0, 0}, {0.45, 0.05, 0.1}, {0.9, 0.35, 0.05}, {1, 0.8, 0.2}, {1, 1, 1}};
    constexpr int n = 5;
    const double s = std::clamp(std::isfinite(share) ? share : 0.0, 0.0, 1.0) * (n - 1);
    const int i = std::min(n - 2, static_cast<int>(s));
    const double f = s - i;
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        const double v = stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f;
        rgb = (rgb << 8) | static_cast<uint32_t>(std::lround(v * 255));
    }
    return rgb;
}

std::string ExposureMap::picture(double top, double cornerRadius) const
{
    render::Surface image = render::Surface::create(m_width, m_height);
    uint8_t* data = image.mutableData();
    const auto stride = static_cast<size_t>(image.stride());
    const double r = std::max(0.0, cornerRadius);
    auto outside = [&](int x, int y) {
        // Distance past the rounded corner's arc, for the pixel's centre.
        const double cx = x + 0.5, cy = y + 0.5;
        const double dx = cx < r ? r - cx : cx > m_width - r ? cx - (m_width - r)
                                                             : 0;
        const double dy = cy < r ? r - cy : cy > m_height - r ? cy - (m_height - r)
                                                              : 0;
        return dx > 0 && dy > 0 && dx * dx + dy * dy > r * r;
    };
    for (int y = 0; y < m_height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < m_width; ++x)
            row[x] = 0xff000000u | (outside(x, y) ? 0x303030u : colourOf(top > 0 ? at(x, y) / top : 0));
    }
    image.markDirty();
    return render::PngEncoder::encode(image.get(), render::PngEncoder::Effort::Smallest).value();
}

} // namespace sim::report
