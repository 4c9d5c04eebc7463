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
#include <memory>
#include <span>
#include <vector>

#include <render/Surface.h>

namespace sim::report {

class FrameScan {
public:
    // What one lit pixel (not opaque black) at `place` (y × width + x) adds to a frame's hash:
    // the pixel and its place mixed by one full multiply, folded, so that every input bit moves
    // many output bits and no two inputs give the same product.
    static uint64_t pixelHash(uint32_t place, uint32_t argb)
    {
        __extension__ using Product = unsigned __int128;
        const uint64_t v = (static_cast<uint64_t>(place) << 32 | argb) ^ 0x9e3779b97f4a7c15ull;
        const Product p = static_cast<Product>(v) * 0xff51afd7ed558ccdull;
        return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
    }

    // Finds the black rows of `frame`; what follows reads them. Only rows [begin, end) can be
    // other than opaque black (as the renderer says of what it drew); the rest are not read.
    void rows(const render::Surface& frame, int begin, int end);
    void rows(const render::Surface& frame) { rows(frame, 0, frame ? frame.height() : 0); }
    // Whether `frame` (the one rows() read) has every pixel of `other`, which `theirs` scanned.
    bool sameAs(const render::Surface& frame, const FrameScan& theirs, const render::Surface& other) const;
    // Reads the lit rows of `frame` (the one rows() read) pixel by pixel.
    void measure(const render::Surface& frame);

    // The frame rows() read reduced by `factor` (1 to 16) as BoxBlur::downsample reduces a
    // picture whole: a hover picture.
    render::Surface reduced(const render::Surface& frame, int factor) const;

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
    const uint32_t* litIndices() const { return m_indices.get(); }
    const double* litLights() const { return m_lights.get(); }

private:
    int m_width = 0, m_height = 0;
    std::vector<uint32_t> m_black;   // one row of opaque black, to compare rows with
    std::vector<uint8_t> m_blackRow; // of each row, whether it is all opaque black
    double m_light = 0;
    uint64_t m_hash = 0;
    size_t m_lit = 0;
    // Room for every pixel, of which the first m_lit are those lit. Left uninitialised, so that
    // memory is only touched as far as a frame lights it (a night frame lights little of it).
    size_t m_room = 0;
    std::unique_ptr<uint32_t[]> m_indices;
    std::unique_ptr<double[]> m_lights;
};

} // namespace sim::report
