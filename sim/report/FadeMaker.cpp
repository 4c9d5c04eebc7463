#include "FadeMaker.h"

#include <algorithm>

#include <render/AlphaOverride.h>
#include <uikit/UIView.h>

namespace sim::report {

namespace {

// The levels a fade blended onto a picture is drawn at to be held to its model: apart, and away
// from either end.
constexpr uint8_t kProbeOuter = 160, kProbeInner = 96;

bool isInside(const UIView* view, const UIView* ancestor)
{
    for (const UIView* v = view->superview(); v; v = v->superview())
        if (v == ancestor)
            return true;
    return false;
}

bool allBlack(std::span<const uint8_t> rows)
{
    return std::all_of(rows.begin(), rows.end(), [](uint8_t b) { return b != 0; });
}

} // namespace

render::Renderer::Rows FadeMaker::draw(render::Surface& target, std::vector<std::pair<const UIView*, double>> alphas,
                                       std::span<const uint8_t> blackRows, const render::Renderer& renderer, size_t& drawn)
{
    const render::AlphaOverride drawnSo(std::move(alphas));
    ++drawn;
    return renderer.renderScreen(target, blackRows);
}

std::optional<FadeRun> FadeMaker::make(const std::vector<const UIView*>& views, const render::Renderer& renderer, int thumbnailFactor, size_t& drawn)
{
    if (views.empty())
        return std::nullopt;
    const UIView* outer = FadeRun::nests(views) ? views.front() : nullptr;
    if (!outer && std::any_of(views.begin(), views.end(), [&](const UIView* v) {
            return std::any_of(views.begin(), views.end(), [&](const UIView* w) { return w != v && isInside(v, w); });
        }))
        return std::nullopt;
    auto allAt = [&](double outerAlpha, double innerAlpha) {
        std::vector<std::pair<const UIView*, double>> out;
        for (const UIView* v : views)
            out.emplace_back(v, v == outer || !outer ? outerAlpha : innerAlpha);
        return out;
    };

    // The screen without them: black, or what they are blended onto.
    (void)draw(m_over, allAt(0, 0), {}, renderer, drawn);
    m_overScan.rows(m_over);
    const bool overBlack = allBlack(m_overScan.blackRows());
    std::vector<uint8_t> known; // the rows of m_over that are black now
    if (overBlack) {
        known.assign(m_overScan.blackRows().begin(), m_overScan.blackRows().end());
    } else {
        std::swap(m_over, m_under);
        std::swap(m_overScan, m_underScan);
        m_underScan.measure(m_under);
    }
    const render::Renderer::Rows all = draw(m_over, allAt(1, 1), known, renderer, drawn);
    m_overScan.rows(m_over, all.begin, all.end);
    m_overScan.measure(m_over);
    FadeRun::Picture over{&m_over, &m_overScan, m_overScan.reduced(m_over, thumbnailFactor)};
    FadeRun fade = overBlack ? FadeRun(views, std::move(over))
                             : FadeRun(views, std::move(over), FadeRun::Picture{&m_under, &m_underScan, m_underScan.reduced(m_under, thumbnailFactor)});
    // Held to the screen drawn at levels of its own: views that share a pixel, or an outer one
    // that shows more than black without what is inside it, give another picture than the
    // model's (the under picture is not needed once the fade has its tables).
    const FadeRun::Levels probe{kProbeOuter, outer ? kProbeInner : uint8_t{255}};
    (void)draw(m_under, allAt(kProbeOuter / 255.0, (outer ? kProbeInner : kProbeOuter) / 255.0), {}, renderer, drawn);
    if (fade.differenceFrom(m_under, probe) > kTolerance)
        return std::nullopt;
    return fade;
}

int FadeMaker::differenceFromScreen(const FadeRun& fade, FadeRun::Levels levels, const render::Renderer& renderer)
{
    renderer.renderScreen(m_under); // the under picture is not needed once a fade has its tables
    return fade.differenceFrom(m_under, levels);
}

void FadeMaker::clear()
{
    m_over = render::Surface();
    m_under = render::Surface();
}

} // namespace sim::report
