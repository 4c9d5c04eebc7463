#pragma once
// Placement: where a view draws, from its presented values. `toSuperview` takes its bounds
// coordinates to its superview's (the transform applies about the centre); `bounds` has the
// model origin and the presented size, negative sizes counting as empty. A view whose presented
// values are not finite has no placement.
#include <array>
#include <optional>

#include <cairo.h>

#include <uikit/UIView.h>

namespace render {

struct Placement {
    cairo_matrix_t toSuperview;
    CGRect bounds;

    static std::optional<Placement> of(const UIView& view);
};

// The view's presented alpha within 0...1 (not a number: 0), or what an AlphaOverride gives it.
double presentedAlphaOf(const UIView& view);
// Its layer's corner radius when positive and finite, else 0.
double cornerRadiusOf(const UIView& view);
// Everything that decides where a view draws and how it cuts what it holds, for keys of what a
// picture follows from: presented centre, size and transform, presented alpha, clipping,
// corner radius and bounds.
std::array<double, 17> placementValues(const UIView& view);

} // namespace render
