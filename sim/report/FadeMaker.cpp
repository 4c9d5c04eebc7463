#include "FadeMaker.h"

#include <algorithm>
#include <functional>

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
    const std::vector<const UIView*> inner(views.begin() + (outer ? 1 : 0), views.end());
    if (!outer && std::any_of(views.begin(), views.end(), [&](const UIView* v) {
            return std::any_of(views.begin(), views.end(), [&](const UIView* w) { return w != v && isInside(v, w); });
        }))
        return std::nullopt;
    // The outer view at full alpha, and of the inner ones those `shown` says, the others left out.
    auto alphas = [&](const std::function<bool(const UIView*)>& shown) {
        std::vector<std::pair<const UIView*, double>> out;
        if (outer)
            out.emplace_back(outer, 1.0);
        for (const UIView* v : inner)
            out.emplace_back(v, shown(v) ? 1.0 : 0.0);
        return out;
    };
    std::vector<std::pair<const UIView*, double>> none;
    for (const UIView* v : views)
        none.emplace_back(v, 0.0);

    // The screen without them: black, or what they are blended onto.
    (void)draw(m_over, std::move(none), {}, renderer, drawn);
    m_overScan.rows(m_over);
    const bool overBlack = allBlack(m_overScan.blackRows());
    if (!overBlack) {
        if (!outer && views.size() > 1)
            return std::nullopt; // views side by side over a picture are not told apart from it
        std::swap(m_over, m_under);
        std::swap(m_overScan, m_underScan);
        m_underScan.measure(m_under);
    }
    std::vector<uint8_t> known; // the rows of m_over that are black now
    if (overBlack)
        known.assign(m_overScan.blackRows().begin(), m_overScan.blackRows().end());
    if (outer) {
        const render::Renderer::Rows empty = draw(m_over, alphas([](const UIView*) { return false; }), known, renderer, drawn);
        m_overScan.rows(m_over, empty.begin, empty.end);
        if (!allBlack(m_overScan.blackRows()))
            return std::nullopt;
        known.assign(m_overScan.blackRows().begin(), m_overScan.blackRows().end());
    }
    if (inner.size() > 1) {
        std::vector<uint8_t> taken(static_cast<size_t>(m_over.width()) * static_cast<size_t>(m_over.height()), 0);
        for (const UIView* v : inner) {
            const render::Renderer::Rows alone = draw(m_over, alphas([v](const UIView* w) { return w == v; }), known, renderer, drawn);
            m_overScan.rows(m_over, alone.begin, alone.end);
            m_overScan.measure(m_over);
            for (size_t i = 0; i < m_overScan.litCount(); ++i)
                if (taken[m_overScan.litIndices()[i]]++)
                    return std::nullopt; // two of them light one pixel
            known.assign(m_overScan.blackRows().begin(), m_overScan.blackRows().end());
        }
    }
    const render::Renderer::Rows all = draw(m_over, alphas([](const UIView*) { return true; }), known, renderer, drawn);
    m_overScan.rows(m_over, all.begin, all.end);
    m_overScan.measure(m_over);
    FadeRun::Picture over{&m_over, &m_overScan, m_overScan.reduced(m_over, thumbnailFactor)};
    if (overBlack && !outer)
        return FadeRun(views, std::move(over));
    FadeRun fade(views, std::move(over), overBlack ? FadeRun::Picture{} : FadeRun::Picture{&m_under, &m_underScan, m_underScan.reduced(m_under, thumbnailFactor)});
    // Blended onto a picture, or nested: held to the screen drawn at levels of its own (the under
    // picture is not needed once the fade has its tables).
    const FadeRun::Levels probe{kProbeOuter, outer ? kProbeInner : uint8_t{255}};
    std::vector<std::pair<const UIView*, double>> probed;
    for (const UIView* v : views)
        probed.emplace_back(v, (v == outer || !outer ? probe.outer : probe.inner) / 255.0);
    (void)draw(m_under, std::move(probed), {}, renderer, drawn);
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
