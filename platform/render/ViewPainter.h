#pragma once
// ViewPainter: draws view trees as the screen shows them now, from their presented values:
// alpha, centre, size and transform (about the view's centre), skipping hidden views. Each
// view draws its background colour (rounded by its layer's corner radius), then what its
// class shows (a label's text, an image view's image, a blur view's blurred backdrop, a
// progress ring), then its subviews in order, clipped to its rounded bounds when it clips. A
// view below full alpha is drawn apart and painted down at its alpha as a whole; views of any
// other class draw their background and subviews.
//
// Bad geometry never reaches cairo: a view whose presented values are not finite, or whose
// transform cannot be inverted, draws nothing (nor do its subviews); negative sizes count as
// empty; a view too large for cairo's coordinates draws only the visible part of its
// background and clip.
#include <cstddef>
#include <optional>

#include <cairo.h>

#include <uikit/UIView.h>

#include "Backdrop.h"
#include "Drawing.h"

namespace render {

class ViewPainter {
public:
    // `screen`: the device area of the target that can show, in pixels.
    ViewPainter(cairo_t* cr, Backdrop& backdrop, drawing::DeviceBox screen) : m_cr(cr), m_backdrop(backdrop), m_screen(screen) {}

    // Draws `view` in the current user space, its superview's coordinates. With
    // `fromSubview`, only its subviews from that index on (what lies beneath is covered).
    void paint(const UIView& view, std::optional<size_t> fromSubview = std::nullopt);

private:
    struct Placement;
    bool place(const UIView& view, Placement& out) const;
    void paintOwn(const UIView& view, const Placement& p, double alpha, bool huge);
    void paintContent(const UIView& view, double alpha);
    bool drawsAsOneLayer(const UIView& view) const;
    void clipToSubtree(const UIView& view);
    void addSubtreeBox(const UIView& view, drawing::DeviceBox& box, int depth);

    cairo_t* m_cr;
    Backdrop& m_backdrop;
    drawing::DeviceBox m_screen;
};

} // namespace render
