#include "ExposureMap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <render/PngEncoder.h>
#include <render/Surface.h>

namespace sim::report {

ExposureMap::ExposureMap(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_exposure(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0.0)
{
}

void ExposureMap::add(const FrameScan& scan, double seconds)
{
    if (scan.width() != m_width || scan.height() != m_height)
        throw std::invalid_argument("a frame of " + std::to_string(scan.width()) + " x " + std::to_string(scan.height()) +
                                    " pixels on an exposure map of " + std::to_string(m_width) + " x " + std::to_string(m_height));
    if (!(seconds > 0))
        return;
    const uint32_t* indices = scan.litIndices();
    const double* lights = scan.litLights();
    for (size_t i = 0; i < scan.litCount(); ++i)
        m_exposure[indices[i]] += lights[i] * seconds;
}

void ExposureMap::addToRun(size_t start, size_t length, double value)
{
    const size_t end = std::min(m_exposure.size(), start + length);
    for (size_t i = start; i < end; ++i)
        m_exposure[i] += value;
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
    // The colours of 4096 shares of `top`, each within a level of its own colourOf (a night's
    // map has a value at every pixel the lock screen lit, and colourOf costs more than a look-up).
    constexpr int kShades = 4096;
    std::vector<uint32_t> shades(kShades + 1);
    for (int i = 0; i <= kShades; ++i)
        shades[static_cast<size_t>(i)] = 0xff000000u | colourOf(static_cast<double>(i) / kShades);
    const double perShade = top > 0 ? kShades / top : 0;
    const uint32_t unexposed = shades[0], outside = 0xff303030u;
    for (int y = 0; y < m_height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < m_width; ++x) {
            const double e = at(x, y);
            row[x] = e == 0 ? unexposed : shades[static_cast<size_t>(std::clamp(e * perShade + 0.5, 0.0, double{kShades}))];
        }
        // Outside the screen's rounded corners (past the arc, for the pixel's centre): a dim grey.
        const double cy = y + 0.5;
        const double dy = cy < r ? r - cy : cy > m_height - r ? cy - (m_height - r)
                                                              : 0;
        if (!(dy > 0))
            continue;
        const double cut = dy >= r ? 0 : std::sqrt(r * r - dy * dy); // a pixel further in x is outside
        for (int x = 0; x < m_width; ++x) {
            const double cx = x + 0.5;
            const double dx = cx < r ? r - cx : cx > m_width - r ? cx - (m_width - r)
                                                                 : 0;
            if (dx > cut)
                row[x] = outside;
        }
    }
    image.markDirty();
    // The fastest encoding: the map is one picture, and the page's size is far inside its bound.
    return render::PngEncoder::encode(image.get(), render::PngEncoder::Effort::Fastest).value();
}

} // namespace sim::report
