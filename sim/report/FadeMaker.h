#pragma once
// FadeMaker: draws the pictures a FadeRun is found from and holds them to it. Views fading
// together lie side by side or are one view and views inside it (a layer and its parts), and
// make() refuses any other nesting. The screen without them is the under picture (black, or
// whatever they are blended onto), the screen with them at full alpha the over picture; either
// is the picture shown when its key is that picture's (a fade starts from one of them). The
// model holds only where no two of them light one pixel and an outer view is black without what
// is inside it: the screen is drawn once more at levels of its own (apart, and away from either
// end), and the fade is refused unless every channel there is within a rounding of its model.
// Each picture drawn is counted; the surfaces are kept from fade to fade, so that a fade
// allocates little.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <render/Renderer.h>
#include <render/SceneKey.h>
#include <render/Surface.h>

#include "FadeRun.h"
#include "FrameScan.h"

class UIView;

namespace sim::report {

class FadeMaker {
public:
    // The keys of the screen with the views at full alpha and without them.
    using Keys = std::pair<render::SceneKey, render::SceneKey>;
    static Keys keysOf(const std::vector<const UIView*>& views);
    // The picture on screen, the scan that read it and its key (none: not known).
    struct Shown {
        const render::Surface* picture = nullptr;
        const FrameScan* scan = nullptr;
        const render::SceneKey* key = nullptr;
    };
    // The fade of `views` (all animating their alpha alone, as the recorder finds them) with
    // hover pictures reduced by `thumbnailFactor`, or none where its frames are not a fade's.
    std::optional<FadeRun> make(const std::vector<const UIView*>& views, const Keys& keys, const Shown& shown, const render::Renderer& renderer,
                                int thumbnailFactor, size_t& drawn);
    // The most the screen as `renderer` draws it now differs from `fade`'s frame at `levels`,
    // in any channel (not counted as drawn).
    int differenceFromScreen(const FadeRun& fade, FadeRun::Levels levels, const render::Renderer& renderer);
    // How far a channel of a frame may be from its model (its roundings, each half a level
    // either way, and the compositor's own) for the model to stand for the fade.
    static constexpr int kTolerance = 2;
    // Lets go of the pictures.
    void clear();

private:
    render::Renderer::Rows draw(render::Surface& target, std::vector<std::pair<const UIView*, double>> alphas,
                                std::span<const uint8_t> blackRows, const render::Renderer& renderer, size_t& drawn);

    // The over and under pictures and the one at the levels a fade is held to, each with the
    // scan that read it.
    render::Surface m_over, m_under, m_probe;
    FrameScan m_overScan, m_underScan, m_probeScan;
};

} // namespace sim::report
