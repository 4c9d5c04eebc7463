#pragma once
// ScreenCover: where drawing the screen starts. The topmost window, or subview of a window,
// that hides everything beneath it (shown, at full presented alpha, upright, square-cornered,
// with an opaque background over the whole screen) sets every pixel itself, so nothing below it
// can show: the renderer draws from it on, and the screen's key holds it and what lies above.
// Without such a cover drawing starts at the lowest window, over black.
#include <cstddef>
#include <optional>
#include <vector>

#include <runtime/Ref.h>
#include <uikit/UIWindow.h>

namespace render {

struct ScreenCover {
    size_t window = 0;             // of the windows given
    std::optional<size_t> subview; // drawing starts at this subview of that window
    bool covered = false;          // what it starts with covers every pixel with an opaque colour

    // Over the shown windows (the hidden left out) in the order of their levels.
    static ScreenCover of(const std::vector<rt::Ref<UIWindow>>& shownWindows, CGRect screen);
    // The windows the screen shows, in the order of their levels.
    static std::vector<rt::Ref<UIWindow>> shownWindows();
};

} // namespace render
