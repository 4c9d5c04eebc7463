#pragma once
// LabelPainter: a label's text, drawn with the very layout the label measures with (its
// kept layoutForBounds, placed by textOriginInBounds), in its text colour, cut to its bounds as a
// label's own drawing is. Empty text, a clear colour or a font size that no screen can show
// draws nothing.
#include <cairo.h>

#include <uikit/UILabel.h>

namespace render {

class LabelPainter {
public:
    static constexpr double kMaxFontSize = 4096;
    // Into the current user space, the label's bounds coordinates; `alpha` multiplies the colour's.
    static void paint(cairo_t* cr, const UILabel& label, double alpha);
};

} // namespace render
