#pragma once
// Backdrop: what has been drawn so far, for effects that show what lies behind them. It holds
// the screen's surface and the groups opened on top of it (subtrees drawn apart so that their
// alpha applies to them as a whole) and can compose any part of them the way they will end up
// once every open group is painted down at its alpha with its operator. Groups open and close
// in nested order through pushGroup and popGroup, which also do the cairo side of it.
#include <vector>

#include <cairo.h>

#include "Surface.h"

namespace render {

class Backdrop {
public:
    explicit Backdrop(cairo_surface_t* screen) : m_screen(screen) {}

    cairo_surface_t* screen() const { return m_screen; }
    bool hasOpenGroups() const { return !m_groups.empty(); }

    // cairo_push_group on `cr`, remembered with the alpha and operator its contents will be
    // painted down with.
    void pushGroup(cairo_t* cr, double alpha, cairo_operator_t op = CAIRO_OPERATOR_OVER);
    // Paints the innermost group down at its alpha.
    void popGroup(cairo_t* cr);

    // The composed pixels of the device rectangle at (x, y), w × h pixels, which must lie
    // within the screen.
    Surface compose(int x, int y, int w, int h) const;

private:
    struct Group {
        cairo_surface_t* target; // owned by cairo while the group is open
        double alpha;
        cairo_operator_t op;
    };
    cairo_surface_t* m_screen;
    std::vector<Group> m_groups;
};

} // namespace render
