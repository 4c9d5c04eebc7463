#pragma once
// Renderer: pictures of what the current process's screen shows now. Every window that is not
// hidden is drawn, lowest level first, from its presented state (see ViewPainter), onto opaque
// black at the device's screen size and scale (an iPhone X gives 1125 × 2436 pixels), or at a
// scale given instead. Drawing changes nothing in the views, so the same state gives the same
// bytes however often it is drawn. Windows wholly beneath one that covers the screen with an
// opaque colour are not drawn at all (they cannot show). Fading subtrees are drawn the
// cheapest way that gives their picture (see ViewPainter); `groupEveryFade` draws them the
// way this renderer always did, within a level per channel of the same picture. A renderer
// keeps what it may draw again exactly from its last frame: the blurred backdrops (see
// BlurCache), the images it shrank (see ScaledImageCache) and the screen's opaque bottom, a
// covering colour and the wallpaper over it (see BottomCache). Its copies share them, so a
// renderer and its copies draw from one thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "BlurCache.h"
#include "BottomCache.h"
#include "ScaledImageCache.h"
#include "Surface.h"

namespace render {

class Renderer {
public:
    struct Options {
        double scale = 0;            // pixels per point; 0: the screen's own
        bool groupEveryFade = false; // every fading subtree as a group of its own
    };
    Renderer() = default;
    explicit Renderer(Options options) : m_options(options) {}

    // The picture's size in pixels for the current device.
    int pixelWidth() const;
    int pixelHeight() const;

    // Throws std::runtime_error when the screen has no drawable size.
    Surface renderScreen() const;
    // The same picture drawn into `target`, which is made anew only when it is empty or of
    // another size: a sequence of frames drawn into one surface allocates nothing per frame.
    void renderScreen(Surface& target) const;
    // The rows of a picture that drawing may have reached, [begin, end): every other row is
    // opaque black.
    struct Rows {
        int begin = 0, end = 0;
    };
    // The same, where `blackRows[y]` says that row y of `target` is opaque black already (as
    // the frame drawn into it last left it): those rows are not cleared again. A night frame
    // is mostly black, and clearing the whole screen costs more than drawing what it shows.
    // Answers the rows drawn, over-estimated rather than under (a screen that starts with a
    // cover, every row), so that a reader of the picture can pass over the rest.
    Rows renderScreen(Surface& target, std::span<const uint8_t> blackRows) const;
    // renderScreen() as a PNG file, written whole or not at all; a path that cannot be
    // written throws std::runtime_error naming it.
    void writePng(const std::filesystem::path& path) const;

private:
    double scale() const;
    Options m_options;
    struct Kept {
        BlurCache blurs;
        BottomCache bottom;
        ScaledImageCache images;
    };
    std::shared_ptr<Kept> m_kept = std::make_shared<Kept>();
};

} // namespace render
