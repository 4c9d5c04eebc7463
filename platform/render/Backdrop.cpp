/*
 * Keeps a record of cairo's open groups, outermost first, so that compose can replay them on a
 * surface of its own without disturbing the context being drawn. Each pushGroup needs one popGroup
 * on the same context.
 */
#include "Backdrop.h"

namespace render {

void Backdrop::pushGroup(cairo_t* cr, double alpha, cairo_operator_t op)
{
    cairo_push_group(cr);
    // The operator set outside carries over into a new group, so it is reset here; op takes effect
    // only when the group is painted down.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    m_groups.push_back({cairo_get_group_target(cr), alpha, op});
}

void Backdrop::popGroup(cairo_t* cr)
{
    const Group g = m_groups.back();
    m_groups.pop_back();
    cairo_pop_group_to_source(cr);
    cairo_save(cr);
    cairo_set_operator(cr, g.op);
    cairo_paint_with_alpha(cr, g.alpha);
    cairo_restore(cr);
}

Surface Backdrop::compose(int x, int y, int w, int h) const
{
    Surface out = Surface::create(w, h);
    if (!out)
        return out;
    cairo_t* cr = cairo_create(out.get());
    // Group surfaces carry device offsets, so each lands where it belongs on the screen.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_screen, -x, -y);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const Group& g : m_groups) {
        cairo_push_group(cr);
        cairo_set_source_surface(cr, g.target, -x, -y);
        cairo_paint(cr);
    }
    // Innermost first: with A opened before B, B is painted onto A's copy, then A onto the
    // screen's.
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it) {
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, it->op);
        cairo_paint_with_alpha(cr, it->alpha);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    cairo_destroy(cr);
    cairo_surface_flush(out.get());
    return out;
}

} // namespace render
