#pragma once
// FrameScan: one frame of the screen read for the report, in as few passes over its pixels as
// the frame needs. A night frame is mostly opaque black, which gives no light, so the rows are
// first sorted into black and not (a wide compare each); only the others are read pixel by
// pixel, once, for the frame's light, a hash of its lit pixels and the light of each, which is
// all that laying the frame on an exposure map needs. sameAs() tells whether
// a frame holds exactly the pixels of the one another scan read, comparing only what either
// lit. Frames are opaque ARGB32 pictures of one size; a scan keeps its memory from frame to
// frame.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <render/Surface.h>

namespace sim::report {

class FrameScan {
public:
    // Finds the black rows of `frame`; what follows reads them. Only rows [begin, end) can be
    // other than opaque black (as the renderer says of what it drew); the rest are not read.
    void rows(const render::Surface& frame, int begin, int end);
    void rows(const render::Surface& frame) { rows(frame, 0, frame ? frame.height() : 0); }
    // Whether `frame` (the one rows() read) has every pixel of `other`, which `theirs` scanned.
    bool sameAs(const render::Surface& frame, const FrameScan& theirs, const render::Surface& other) const;
    // Reads the lit rows of `frame` (the one rows() read) pixel by pixel.
    void measure(const render::Surface& frame);

    // Whether row y of the frame rows() read is all opaque black.
    bool blackRow(int y) const { return m_blackRow[static_cast<size_t>(y)] != 0; }
    // Of every row, whether it is all opaque black (1) or not (0).
    std::span<const uint8_t> blackRows() const { return m_blackRow; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Relative to a full-white frame of the same size: the mean of every pixel's light, 0 to 1.
    double light() const { return m_light; }
    // Of the lit pixels with their places: equal frames give equal hashes.
    uint64_t hash() const { return m_hash; }
    // The pixels that are not opaque black, row by row: their index (y × width + x) and light.
    size_t litCount() const { return m_lit; }
    const uint32_t* litIndices() const { return m_indices.data(); }
    const double* litLights() const { return m_lights.data(); }

private:
    int m_width = 0, m_height = 0;
    std::vector<uint32_t> m_black;   // one row of opaque black, to compare rows with
    std::vector<uint8_t> m_blackRow; // of each row, whether it is all opaque black
    double m_light = 0;
    uint64_t m_hash = 0;
    size_t m_lit = 0;
    std::vector<uint32_t> m_indices; // room for every pixel; the first m_lit are those lit
    std::vector<double> m_lights;
};

} // namespace sim::report
