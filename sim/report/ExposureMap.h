#pragma once
// ExposureMap: where a run wore the panel. Each pixel of a frame gives the linear light of its
// three channels (sRGB decoded, see SrgbCurve), averaged so that full white is 1; add() lays a
// frame on the map for the seconds it stayed on screen, so a pixel's value is its exposure in
// full-white-seconds. Frames are opaque ARGB32 pictures of the screen, all of the map's size
// (at the reduced scale the report draws them at). lightOf() is a frame's light relative to a
// full-white frame of the same size: the mean of every pixel's light, in 0 to 1.
#include <cstdint>
#include <string>
#include <vector>

#include <render/Surface.h>

namespace sim::report {

class ExposureMap {
public:
    ExposureMap(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The pixels of a frame that are not black lie in [x0, x1) × [y0, y1) (empty when x0 >= x1).
    struct Extent {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Adds the frame's pixels within `extent` (the whole frame by default). Throws
    // std::invalid_argument for a frame of another size.
    void add(const render::Surface& frame, double seconds);
    void add(const render::Surface& frame, double seconds, const Extent& extent);
    // A frame's light, where its lit pixels lie, and a hash of all its pixels (equal frames
    // give equal hashes), all in one pass over it.
    struct Measure {
        double light = 0;
        Extent extent;
        uint64_t hash = 0;
    };
    static Measure measure(const render::Surface& frame);
    static double lightOf(const render::Surface& frame) { return measure(frame).light; }

    double at(int x, int y) const { return m_exposure[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)]; }
    struct Peak {
        double value = 0; // full-white-seconds
        int x = 0, y = 0; // where: among pixels that tie, the one with the most exposed neighbours
    };
    Peak peak() const;
    // The map as a picture: black for no exposure, through red and orange to white at `top`
    // (values above it are white), outside the screen's rounded outline (`cornerRadius` in
    // pixels) a dim grey. 8-bit RGB PNG bytes.
    std::string picture(double top, double cornerRadius) const;
    // The colour the picture gives a share (0 to 1) of `top`, as 0xRRGGBB.
    static uint32_t colourOf(double share);

private:
    int m_width, m_height;
    std::vector<double> m_exposure;
};

} // namespace sim::report
