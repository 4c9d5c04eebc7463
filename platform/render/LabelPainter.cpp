/*
 * Refuses unusable text, fonts and bounds before touching the context, then draws inside one cairo
 * save and restore pair, so neither the clip nor the colour reaches the caller's later drawing.
 */
#include "LabelPainter.h"

#include <cmath>

#include "Drawing.h"

namespace render {

void LabelPainter::paint(cairo_t* cr, const UILabel& label, double alpha)
{
    const UIFont* font = label.font();
    // Phrased as a range to satisfy, so a point size that is not a number fails it too.
    if (label.text().empty() || !font || !(font->pointSize() > 0 && font->pointSize() <= kMaxFontSize))
        return;
    const CGRect bounds = label.bounds();
    if (!drawing::isFinite(bounds) || !(bounds.size.width > 0) || !(bounds.size.height > 0))
        return;
    cairo_save(cr);
    if (drawing::setColour(cr, label.textColor(), alpha)) {
        cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
        cairo_clip(cr);
        const TextLayout& layout = label.keptLayoutForBounds();
        layout.draw(cr, label.textOriginInBounds(layout));
    }
    cairo_restore(cr);
}

} // namespace render
