/*
 * Flattens the shown windows into a list of 64-bit words and one string of label texts, which
 * together decide whether two keys are equal. ofScreen() starts at the window ScreenCover names
 * and hands views to addView(), which writes a view's kind and content, its placement and
 * background, then recurses into its subviews. The words carry no field names, so equality rests
 * on writing them in one fixed order.
 */
#include "SceneKey.h"

#include <bit>

#include <foundation/Device.h>

#include <progress/CircularProgressView.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>
#include <uikit/UIWindow.h>

#include "AlphaOverride.h"
#include "Placement.h"
#include "ScreenCover.h"

namespace render {

namespace {

// The kinds of view the painter tells apart, each drawn its own way.
enum Kind : uint64_t { Plain = 1,
                       Label,
                       Image,
                       Blur,
                       Ring,
                       Hidden,
                       Covered };

} // namespace

SceneKey SceneKey::ofScreen()
{
    SceneKey key;
    const auto& model = platform::Device::current().screen;
    const std::vector<rt::Ref<UIWindow>> windows = ScreenCover::shownWindows();
    const ScreenCover cover = ScreenCover::of(windows, CGRectMake(0, 0, model.width, model.height));
    // What lies under the cover is not drawn: it is not keyed either.
    for (size_t i = cover.window; i < windows.size(); ++i) {
        const UIWindow& window = *windows[i];
        key.add(window.windowLevel());
        if (i != cover.window || !cover.subview) {
            key.addView(window);
            continue;
        }
        // A window drawn from its covering subview on: its placement, then those subviews.
        key.m_words.push_back(Covered);
        for (double v : placementValues(window))
            key.add(v);
        const auto& subs = window.subviews();
        // Counted from the cover on: 5 subviews with the cover at index 2 give 3.
        key.m_words.push_back(subs.size() - *cover.subview);
        for (size_t k = *cover.subview; k < subs.size(); ++k)
            key.addView(*subs[k]);
    }
    return key;
}

// Bits are compared, not values: a NaN matches the same NaN, where a comparison of doubles would
// not, while 0.0 and -0.0 count as different.
void SceneKey::add(double value) { m_words.push_back(std::bit_cast<uint64_t>(value)); }

void SceneKey::addView(const UIView& view)
{
    const double alpha = presentedAlphaOf(view);
    // The negated test takes in a NaN alpha too. One word ends the view, its subviews unvisited.
    if (view.isHidden() || !(alpha > 0)) {
        m_words.push_back(Hidden);
        return;
    }
    auto colour = [&](const UIColor* c) {
        if (!c) {
            m_words.push_back(0);
            return;
        }
        for (double v : {c->red, c->green, c->blue, c->alpha})
            add(v);
    };
    auto rect = [&](CGRect r) {
        for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height})
            add(v);
    };

    if (auto* label = dynamic_cast<const UILabel*>(&view)) {
        m_words.push_back(Label);
        // Texts are joined without separators, so the lengths keep them apart: "ab", "c" and "a",
        // "bc" both join to "abc", but give lengths 2, 1 and 1, 2.
        m_words.push_back(label->text().size());
        m_texts += label->text();
        add(label->font());
        m_held.emplace_back(label->font());
        colour(label->textColor());
        m_words.push_back(static_cast<uint64_t>(label->textAlignment()));
        m_words.push_back(static_cast<uint64_t>(label->numberOfLines()));
        m_words.push_back(static_cast<uint64_t>(label->lineBreakMode()));
    } else if (auto* image = dynamic_cast<const UIImageView*>(&view)) {
        m_words.push_back(Image);
        add(image->image());
        m_held.emplace_back(image->image());
        m_words.push_back(static_cast<uint64_t>(image->contentMode()));
        rect(image->imageRect());
        // The tint is keyed only for an image drawn as a template; for others a single 0 stands in
        // its place.
        colour(image->drawsAsTemplate() ? image->effectiveTintColor().get() : nullptr);
    } else if (auto* blur = dynamic_cast<const UIVisualEffectView*>(&view)) {
        m_words.push_back(Blur);
        const UIBlurEffect* effect = blur->effect();
        // Shifted by one to leave 0 for no effect: style 0 is keyed as 1.
        m_words.push_back(effect ? static_cast<uint64_t>(effect->style()) + 1 : 0);
    } else if (auto* ring = dynamic_cast<const CircularProgressView*>(&view)) {
        m_words.push_back(Ring);
        for (double v : {ring->progress(), ring->trackWidth(), ring->progressWidth(), ring->roundedCornersWidth()})
            add(v);
        colour(ring->fillColor());
        colour(ring->trackColor());
        colour(ring->progressColor());
    } else {
        m_words.push_back(Plain);
    }

    for (double v : placementValues(view))
        add(v);
    colour(view.backgroundColor());
    // The count records the tree's shape, telling two sibling views from one nested in the other.
    m_words.push_back(view.subviews().size());
    for (const auto& sub : view.subviews())
        addView(*sub);
}

} // namespace render
