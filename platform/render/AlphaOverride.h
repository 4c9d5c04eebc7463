#pragma once
// AlphaOverride: while one lives, on its thread, some views are drawn as if their presented
// alpha were the ones given, by every part of the renderer alike (what it reaches, how it
// draws a fade, what it keeps), and nothing in the views changes. A reader of the screen can so
// draw fading views whole, or leave them out, without touching their animations. Overrides
// nest (each ends before the one made before it); the innermost that names a view holds for it.
#include <utility>
#include <vector>

class UIView;

namespace render {

class AlphaOverride {
public:
    explicit AlphaOverride(std::vector<std::pair<const UIView*, double>> alphas);
    AlphaOverride(const UIView& view, double alpha) : AlphaOverride({{&view, alpha}}) {}
    ~AlphaOverride();
    AlphaOverride(const AlphaOverride&) = delete;
    AlphaOverride& operator=(const AlphaOverride&) = delete;

    // The alpha an override on this thread gives `view`, or a negative number when none does.
    static double of(const UIView& view);

private:
    std::vector<std::pair<const UIView*, double>> m_alphas;
    const AlphaOverride* m_outer;
};

} // namespace render
