#pragma once
// FadeRun: the frames of views fading together over black, found from one picture of them.
// While only their alpha animates, all show one alpha, the screen without them is black and no
// two light one pixel, each frame is their picture at full strength with every channel scaled
// by the alpha in 8 bits, as painting it over black gives it (v × m / 255, rounded). So a frame's light is a sum over the 256 channel
// values of that picture, its exposure a table of 256 values that is laid over the picture's
// lit pixels once, when the run ends, and its hover picture the picture's thumbnail scaled:
// drawing and reading the screen at every refresh of a fade becomes arithmetic on 256 values.
// The frame at full alpha is the picture itself (its hash too), the one at zero alpha black.
#include <array>
#include <cstdint>
#include <vector>

#include <render/Surface.h>

#include "ExposureMap.h"
#include "FrameScan.h"

class UIView;

namespace sim::report {

class FadeRun {
public:
    // `picture`, which `scan` measured, is the screen with `views` at full alpha; `thumbnail` the
    // picture reduced for hovering.
    FadeRun(std::vector<const UIView*> views, const render::Surface& picture, const FrameScan& scan, render::Surface thumbnail);

    const std::vector<const UIView*>& views() const { return m_views; }

    // An alpha in 0...1 in 8 bits, as the compositor takes it (0 below what the renderer draws).
    static uint8_t level(double alpha);
    // A channel value painted over black at `level`.
    static uint8_t scaled(uint8_t value, uint8_t level);

    // Of the frame at `level`: its light (as FrameScan::light) and a hash that tells it from the
    // run's other frames and is the picture's own at full alpha.
    double light(uint8_t level) const;
    uint64_t hash(uint8_t level) const;
    // The frame at `level` stood `seconds` more; its exposure is owed until payInto.
    void owe(uint8_t level, double seconds);
    // Lays what is owed on `map`, once.
    void payInto(ExposureMap& map);
    render::Surface thumbnail(uint8_t level) const;

private:
    std::vector<const UIView*> m_views;
    double m_pixels;
    std::vector<uint32_t> m_indices, m_colours; // of the picture's lit pixels
    std::array<double, 256> m_counts{};         // of each channel value among them
    uint64_t m_hash;
    render::Surface m_thumbnail;
    std::array<double, 256> m_owed{}; // seconds × light of each channel value, not yet laid
    bool m_owes = false;
};

} // namespace sim::report
