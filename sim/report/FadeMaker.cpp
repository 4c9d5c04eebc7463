#include "FadeMaker.h"

#include <algorithm>
#include <stdexcept>

#include <render/AlphaOverride.h>
#include <uikit/UIView.h>

namespace sim::report {

namespace {

// The levels a fade blended onto a picture is drawn at to be held to its model: apart, and away
// from either end.
constexpr uint8_t kProbeOuter = 160, kProbeInner = 96;

// `views` at `outer`, or, where the first holds the others, the first at `outer` and the
// others at `inner`.
std::vector<std::pair<const UIView*, double>> alphasOf(const std::vector<const UIView*>& views, double outer, double inner)
{
    const bool nested = FadeRun::nests(views);
    std::vector<std::pair<const UIView*, double>> out;
    for (const UIView* v : views)
        out.emplace_back(v, v == views.front() || !nested ? outer : inner);
    return out;
}

bool allBlack(std::span<const uint8_t> rows)
{
    return std::all_of(rows.begin(), rows.end(), [](uint8_t b) { return b != 0; });
}

} // namespace

FadeMaker::Keys FadeMaker::keysOf(const std::vector<const UIView*>& views)
{
    auto keyAt = [&](double alpha) {
        const render::AlphaOverride drawnSo(alphasOf(views, alpha, alpha));
        return render::SceneKey::ofScreen();
    };
    return {keyAt(1), keyAt(0)};
}

render::Renderer::Rows FadeMaker::draw(render::Surface& target, std::vector<std::pair<const UIView*, double>> alphas,
                                       std::span<const uint8_t> blackRows, const render::Renderer& renderer, size_t& drawn)
{
    const render::AlphaOverride drawnSo(std::move(alphas));
    ++drawn;
    return renderer.renderScreen(target, blackRows);
}

std::optional<FadeRun> FadeMaker::make(const std::vector<const UIView*>& views, const Keys& keys, const Shown& shown, const render::Renderer& renderer,
                                       int thumbnailFactor, size_t& drawn)
{
    if (views.empty() || !(FadeRun::nests(views) || FadeRun::sideBySide(views)))
        return std::nullopt;
    const bool nested = FadeRun::nests(views);
    // A picture of the screen with them at `alpha`: the one shown when it has the key, else
    // drawn into `target` over what `scan` says is black of the picture before, which is not
    // cleared again.
    auto picture = [&](double alpha, const render::SceneKey& key, render::Surface& target, FrameScan& scan) {
        if (shown.key && *shown.key == key && shown.picture && *shown.picture) {
#ifndef NDEBUG
            // Builds with assertions draw it anyway (uncounted) and check.
            size_t uncounted = 0;
            const render::Renderer::Rows rows = draw(target, alphasOf(views, alpha, alpha), scan.blackRows(), renderer, uncounted);
            scan.rows(target, rows.begin, rows.end);
            if (!scan.sameAs(target, *shown.scan, *shown.picture))
                throw std::logic_error("a fade's screen has the key of the one shown but not its picture");
#endif
            return std::pair{shown.picture, shown.scan};
        }
        const render::Renderer::Rows rows = draw(target, alphasOf(views, alpha, alpha), scan.blackRows(), renderer, drawn);
        scan.rows(target, rows.begin, rows.end);
        scan.measure(target);
        return std::pair<const render::Surface*, const FrameScan*>{&target, &scan};
    };

    // The screen without them: black, or what they are blended onto; and with them.
    const auto [under, underScan] = picture(0, keys.second, m_under, m_underScan);
    const auto [over, overScan] = picture(1, keys.first, m_over, m_overScan);
    FadeRun::Picture overPicture{over, overScan, overScan->reduced(*over, thumbnailFactor)};
    FadeRun fade = allBlack(underScan->blackRows())
                       ? FadeRun(views, std::move(overPicture))
                       : FadeRun(views, std::move(overPicture), FadeRun::Picture{under, underScan, underScan->reduced(*under, thumbnailFactor)});
    // Held to the screen drawn at levels of its own: views that share a pixel, or an outer one
    // that shows more than black without what is inside it, give another picture than the
    // model's.
    const FadeRun::Levels probe{kProbeOuter, nested ? kProbeInner : uint8_t{255}};
    const render::Renderer::Rows probed = draw(m_probe, alphasOf(views, probe.outer / 255.0, probe.inner / 255.0), m_probeScan.blackRows(), renderer, drawn);
    m_probeScan.rows(m_probe, probed.begin, probed.end);
    if (fade.differenceFrom(m_probe, probe) > kTolerance)
        return std::nullopt;
    return fade;
}

int FadeMaker::differenceFromScreen(const FadeRun& fade, FadeRun::Levels levels, const render::Renderer& renderer)
{
    const render::Renderer::Rows rows = renderer.renderScreen(m_probe, m_probeScan.blackRows());
    m_probeScan.rows(m_probe, rows.begin, rows.end);
    return fade.differenceFrom(m_probe, levels);
}

void FadeMaker::clear()
{
    m_over = render::Surface();
    m_under = render::Surface();
    m_probe = render::Surface();
    m_overScan = FrameScan();
    m_underScan = FrameScan();
    m_probeScan = FrameScan();
}

} // namespace sim::report
