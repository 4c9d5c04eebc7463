#pragma once
// ExposureMap: where a run wore the panel. Each pixel of a frame gives the linear light of its
// three channels (sRGB decoded, see SrgbCurve), averaged so that full white is 1; add() lays a
// frame on the map for the seconds it stayed on screen, so a pixel's value is its exposure in
// full-white-seconds. Frames are those a FrameScan measured, all of the map's size (at the
// reduced scale the report draws them at); only their lit pixels are touched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FrameScan.h"

namespace sim::report {

class ExposureMap {
public:
    ExposureMap(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Adds the lit pixels of the frame `scan` measured. Throws std::invalid_argument for a
    // frame of another size.
    void add(const FrameScan& scan, double seconds);
    // Adds `value` to each of `length` pixels from index `start` (y × width + x) on, as far as
    // the map reaches.
    void addToRun(size_t start, size_t length, double value);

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
