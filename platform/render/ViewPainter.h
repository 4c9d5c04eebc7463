#pragma once
// ViewPainter: draws view trees as the screen shows them now, from their presented values:
// alpha, centre, size and transform (about the view's centre), skipping hidden views. Each
// view draws its background colour (rounded by its layer's corner radius), then what its
// class shows (a label's text, an image view's image, a blur view's blurred backdrop, a
// progress ring), then its subviews in order, clipped to its rounded bounds when it clips;
// views of any other class draw their background and subviews.
//
// A view below full alpha shows as its subtree drawn apart and painted down at its alpha as a
// whole. It is drawn that way, as a cairo group, only where nothing cheaper gives the same
// picture: a subtree fainter than kFaint is not drawn at all; one whose pieces share no pixel
// takes the alpha into the paint of each piece; one on an opaque black background of its own
// paints that background at the alpha and adds the rest at the alpha over it (what lies on
// black shows as itself, so the sum is what the group would give). With `groupEveryFade` every
// fading subtree but a single coat of paint is a group, as this painter always drew; the two
// agree within a level per channel.
//
// Bad geometry never reaches cairo: a view whose presented values are not finite, or whose
// transform cannot be inverted, draws nothing (nor do its subviews); negative sizes count as
// empty; a view too large for cairo's coordinates draws only the visible part of its
// background and clip.
#include <cstddef>
#include <span>

#include <cairo.h>

#include <uikit/UIView.h>

#include "Backdrop.h"
#include "BlurCache.h"
#include "Drawing.h"
#include "ScaledImageCache.h"

namespace render {

struct Placement;

class ViewPainter {
public:
    // `screen`: the device area of the target that can show, in pixels.
    // `blurs` and `images`, when given, keep blurred backdrops and shrunk images for the next
    // frame.
    ViewPainter(cairo_t* cr, Backdrop& backdrop, drawing::DeviceBox screen, bool groupEveryFade = false, BlurCache* blurs = nullptr,
                ScaledImageCache* images = nullptr)
        : m_cr(cr), m_backdrop(backdrop), m_screen(screen), m_groupEveryFade(groupEveryFade), m_blurs(blurs), m_images(images)
    {
    }

    // Draws `view` in the current user space, its superview's coordinates. With `from`, only
    // its subviews from index from[0] on (what lies beneath is covered), the first of them in
    // turn from from[1] on, and so down the path.
    void paint(const UIView& view, std::span<const size_t> from = {});
    // Only the subtree at `path` below `view` (subview path[0], its subview path[1], ...),
    // placed and clipped by the views above it, which draw nothing themselves.
    void paintOnly(const UIView& view, std::span<const size_t> path);

private:
    // How a subtree reaches the screen: at `alpha`, with `op` (OVER, or ADD onto a black
    // background of an ancestor's); `apart` when an ancestor found all its pieces apart.
    struct Ink {
        double alpha = 1;
        cairo_operator_t op = CAIRO_OPERATOR_OVER;
        bool apart = false;
    };
    enum class Way { Direct,
                     Group,
                     OnBlack };

    void paintView(const UIView& view, Ink ink, std::span<const size_t> from, bool only = false);
    Way choose(const UIView& view, const Placement& p, Ink& ink, double alpha) const;
    bool hasBlackBacking(const UIView& view, const Placement& p, double alpha) const;
    void paintOwn(const UIView& view, const Placement& p, Ink ink, bool huge, bool content = true);
    void paintContent(const UIView& view, Ink ink);
    bool drawsAsOneLayer(const UIView& view) const;
    void clipToSubtree(const UIView& view);
    void addSubtreeBox(const UIView& view, drawing::DeviceBox& box, int depth);

    cairo_t* m_cr;
    Backdrop& m_backdrop;
    drawing::DeviceBox m_screen;
    bool m_groupEveryFade;
    BlurCache* m_blurs;
    ScaledImageCache* m_images;
    double m_groupAlpha = 1; // the open groups' alphas multiplied
    int m_softClips = 0;     // clips in force whose edges are not whole pixels
};

} // namespace render
