#pragma once
// SubtreePieces: what a view's subtree paints, as pieces (a background, a label's text, an
// image, a blur, a ring) with the whole device pixels each can touch, over-estimated rather
// than under: a piece with no known extent counts as the whole screen. Pieces that share no
// pixel and do not overlap themselves can each take a fading ancestor's alpha directly: the
// picture is the one a group would give. Subtrees fainter than kFaint are left out, as the
// painter leaves them out.
#include <vector>

#include <cairo.h>

#include <uikit/UIView.h>

#include "Drawing.h"

namespace render {

// An alpha below which a subtree changes no pixel by a whole level: it is not drawn.
inline constexpr double kFaint = 1.0 / 255;

class SubtreePieces {
public:
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // device pixels [x0, x1) × [y0, y1)
        bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
        bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
        bool contains(const Box& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
    };
    struct Piece {
        Box box;
        bool overlapsItself = false; // several coats (a ring's track and progress)
    };

    // `cr`'s transformation is the view's bounds space and `presented` its bounds as drawn;
    // `alpha` is the alpha the subtree reaches the screen with. With `own` false, only the
    // subviews' pieces.
    SubtreePieces(cairo_t* cr, const UIView& view, CGRect presented, double alpha, const drawing::DeviceBox& screen, bool own = true);

    const std::vector<Piece>& pieces() const { return m_pieces; }
    // True when no two pieces share a pixel and none overlaps itself.
    bool areApart() const;
    // The box around every piece (empty when there is none).
    Box extent() const;

    // The whole pixels a device box touches, within the screen.
    static Box pixelsOf(const drawing::DeviceBox& box, const drawing::DeviceBox& screen);

private:
    static constexpr size_t kMaxPieces = 64; // more than that: taken as overlapping
    void addView(cairo_t* cr, const UIView& view, double alpha, int depth);
    void addOwn(cairo_t* cr, const UIView& view, CGRect presented);
    void add(cairo_t* cr, CGRect rect, bool overlapsItself = false);

    drawing::DeviceBox m_screen;
    std::vector<Piece> m_pieces;
    bool m_unbounded = false;
};

} // namespace render
