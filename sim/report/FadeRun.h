#pragma once
// FadeRun: the frames of views fading together, found from two pictures: the screen with them
// at full alpha (over) and without them (under, black unless given). While only their alpha
// animates, all show one alpha m and no two light one pixel, painting them at m gives every
// channel of a frame as the compositor blends over into under in 8 bits: under × (255 - m) /
// 255 + over × m / 255, each rounded; a pixel they leave as it was (over equal to under) stays
// so. Over black that is over scaled by m. Where the views are one view and views inside it,
// black without them (the nightstand's layer and the parts of its face), the inner ones may
// share an alpha of their own, i: over is scaled by i (as over black) before it is blended at
// m. So a frame's light is a sum over the distinct pairs of channel values (under, over) the
// pictures hold, its exposure a table over those pairs laid on the pictures' pixels once, when
// the run ends, and its hover picture the two thumbnails blended (by the page): drawing and
// reading the screen at every refresh of a fade becomes arithmetic on a table. The frame at
// full alpha is the over picture (its hash too), the one at zero alpha the under one (black,
// hash 0, unless given).
#include <cstdint>
#include <vector>

#include <render/Surface.h>

#include "ExposureMap.h"
#include "FrameScan.h"

class UIView;

namespace sim::report {

class FadeRun {
public:
    // A picture of the screen, the scan that read it (rows and measure) and its hover picture.
    struct Picture {
        const render::Surface* surface = nullptr;
        const FrameScan* scan = nullptr;
        render::Surface thumbnail;
    };
    // `over` has `views` at full alpha; `under` (none: black) has them left out. Both pictures
    // are needed only while the constructor runs; the thumbnails are kept.
    FadeRun(std::vector<const UIView*> views, Picture over, Picture under);
    FadeRun(std::vector<const UIView*> views, Picture over) : FadeRun(std::move(views), std::move(over), Picture{}) {}

    // A frame of the fade: the views at `outer`, those inside the first at `inner` within it.
    struct Levels {
        uint8_t outer = 0, inner = 255;
        bool operator==(const Levels&) const = default;
    };
    // The levels `views` show now: the first one's alpha, and, when it holds the others, theirs
    // within it, left out when together they are fainter than the renderer draws.
    static Levels levelsOf(const std::vector<const UIView*>& views);

    const std::vector<const UIView*>& views() const { return m_views; }
    // Whether the first of `views` holds every other (there being others), and whether none of
    // them holds another: the two ways views fading together can lie.
    static bool nests(const std::vector<const UIView*>& views);
    static bool sideBySide(const std::vector<const UIView*>& views);

    // An alpha in 0...1 in 8 bits, as the compositor takes it (0 below what the renderer draws).
    static uint8_t level(double alpha);
    // A channel value painted over black at `level`: the compositor's exact v × m / 255,
    // rounded to nearest.
    static constexpr uint8_t scaled(uint8_t value, uint8_t level)
    {
        const unsigned t = unsigned{value} * level + 0x80;
        return static_cast<uint8_t>(((t >> 8) + t) >> 8);
    }
    // A channel value `over` painted at `level` on one of `under`: the compositor's over at an
    // 8-bit alpha keeps what was there at 255 - level and adds the new value at level, each
    // rounded (the two never sum past 255).
    static constexpr uint8_t blended(uint8_t under, uint8_t over, uint8_t level)
    {
        return static_cast<uint8_t>(scaled(under, static_cast<uint8_t>(255 - level)) + scaled(over, level));
    }

    // The frame at `levels`: its light (as FrameScan::light) and a hash that tells it from the
    // run's other frames: the over picture's own at full alpha, the under's at zero, 0 for a
    // frame with no light (black, as FrameScan hashes it), else one of the levels. pixelHash is
    // the one FrameScan gives the frame's pixels, read pixel by pixel.
    struct Frame {
        double light;
        uint64_t hash;
    };
    Frame frame(Levels levels) const;
    double light(Levels levels) const;
    uint64_t hash(Levels levels) const { return frame(levels).hash; }
    uint64_t pixelHash(Levels levels) const;
    // The most any channel of `frame` (of the pictures' size) differs from the frame at `levels`.
    int differenceFrom(const render::Surface& frame, Levels levels) const;
    // The frame at `levels` stood `seconds` more; its exposure is owed until payInto.
    void owe(Levels levels, double seconds);
    // Lays what is owed on `map`, once.
    void payInto(ExposureMap& map);
    // The over and under pictures reduced for hovering (the under one empty over black): a
    // frame's is the two blended as the frame is.
    const render::Surface& overThumbnail() const { return m_overThumbnail; }
    const render::Surface& underThumbnail() const { return m_underThumbnail; }

private:
    // A pair of channel values (under << 8 | over), or, for a pixel the views leave as it was,
    // kKept + its value.
    static constexpr uint32_t kKept = 1u << 16;
    // What each channel value comes to at some levels: a pair's value is under[u] + over[o].
    struct Blend {
        explicit Blend(Levels levels);
        uint8_t operator()(uint32_t pair) const
        {
            return pair >= kKept ? static_cast<uint8_t>(pair - kKept) : static_cast<uint8_t>(under[pair >> 8] + over[pair & 0xff]);
        }
        uint8_t under[256], over[256];
    };
    // Pixels side by side with one pair of colours: the slot of each channel's pair.
    struct Run {
        uint32_t start, length;
        uint32_t slots[3];
    };
    // Most neighbours share their colours (a black layer over a wallpaper's rows, a digit's
    // stroke): they lengthen the last run, and only a new pair of colours starts one.
    bool extends(uint32_t index, uint32_t under, uint32_t over)
    {
        if (m_runs.empty() || (uint64_t{under} << 32 | over) != m_runColours || index != m_runs.back().start + m_runs.back().length)
            return false;
        ++m_runs.back().length;
        return true;
    }
    void addPixel(uint32_t index, uint32_t under, uint32_t over, std::vector<uint32_t>& slotOf);
    void endRun();
    // The colour (0xffRRGGBB) of a run's pixels in the frame `blend` gives.
    uint32_t colourOf(const Run& run, const Blend& blend) const;

    std::vector<const UIView*> m_views;
    int m_width, m_height;
    double m_pixels;
    uint64_t m_overHash, m_underHash;
    // The pixels either picture lights, in order.
    std::vector<Run> m_runs;
    uint64_t m_runColours = 0;     // of the last run: under << 32 | over
    std::vector<uint32_t> m_pairs; // of each slot
    std::vector<double> m_counts;  // of each slot, over the pixels
    std::vector<double> m_owed;    // of each slot: seconds × light not yet laid
    bool m_owes = false;
    render::Surface m_overThumbnail, m_underThumbnail;
};

} // namespace sim::report
