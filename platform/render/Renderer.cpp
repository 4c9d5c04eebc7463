#include "Renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include <foundation/Device.h>
#include <progress/CircularProgressView.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>
#include <uikit/UIWindow.h>

#include "Drawing.h"
#include "PictureFile.h"
#include "Placement.h"
#include "PngEncoder.h"
#include "ScreenCover.h"
#include "SubtreePieces.h"
#include "ViewPainter.h"

namespace render {

namespace {

constexpr double kMaxSide = 16384;

// Opaque black over every row of `target` but those `blackRows` says are so already, each band
// of rows in one fill.
void clearToBlack(Surface& target, std::span<const uint8_t> blackRows)
{
    const int w = target.width(), h = target.height();
    const bool known = blackRows.size() == static_cast<size_t>(h);
    cairo_t* cr = cairo_create(target.get());
    for (int y = 0; y < h;) {
        if (known && blackRows[static_cast<size_t>(y)]) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < h && !(known && blackRows[static_cast<size_t>(end)]))
            ++end;
        cairo_rectangle(cr, 0, y, w, end - y);
        y = end;
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
    cairo_destroy(cr);
}

// A cover that draws nothing but opaque black: what it paints is the screen's own black.
bool isPlainBlack(const UIView& cover)
{
    const UIColor* c = cover.backgroundColor();
    return c && c->alpha >= 1 && c->red == 0 && c->green == 0 && c->blue == 0 && !dynamic_cast<const UILabel*>(&cover) &&
           !dynamic_cast<const UIImageView*>(&cover) && !dynamic_cast<const UIVisualEffectView*>(&cover) &&
           !dynamic_cast<const CircularProgressView*>(&cover);
}

// The rows the windows' pieces can reach from `start` on, drawn onto the screen's black: the
// union of what each subtree can touch (see SubtreePieces, which over-estimates). A black cover
// adds only what it holds.
Renderer::Rows rowsReached(cairo_t* cr, const std::vector<rt::Ref<UIWindow>>& windows, const ScreenCover& start, const drawing::DeviceBox& screen)
{
    const int height = static_cast<int>(screen.y1);
    int top = height, bottom = 0;
    // The pieces of `view`, placed in the current space (its superview's), with its own when `own`.
    auto reach = [&](const UIView& view, double alpha, bool own) {
        const auto p = Placement::of(view);
        alpha *= presentedAlphaOf(view);
        if (view.isHidden() || !p || !(alpha >= kFaint))
            return;
        cairo_save(cr);
        if (drawing::transformSafely(cr, p->toSuperview)) {
            const SubtreePieces::Box e = SubtreePieces(cr, view, p->bounds, alpha, screen, own).extent();
            if (!e.isEmpty())
                top = std::min(top, e.y0), bottom = std::max(bottom, e.y1);
        }
        cairo_restore(cr);
    };
    for (size_t i = start.window; i < windows.size(); ++i) {
        const UIWindow& w = *windows[i];
        if (i != start.window || !start.covered) {
            reach(w, 1, true);
        } else if (!start.subview) {
            reach(w, 1, false);
        } else if (const auto p = Placement::of(w)) {
            cairo_save(cr);
            if (drawing::transformSafely(cr, p->toSuperview)) {
                const auto& subs = w.subviews();
                for (size_t k = *start.subview; k < subs.size(); ++k)
                    reach(*subs[k], presentedAlphaOf(w), k != *start.subview);
            }
            cairo_restore(cr);
        }
    }
    if (bottom <= top)
        return {0, 0};
    return {std::max(0, top), std::min(height, bottom)};
}

} // namespace

double Renderer::scale() const
{
    return m_options.scale > 0 ? m_options.scale : platform::Device::current().screen.scale;
}

int Renderer::pixelWidth() const
{
    const double w = std::round(platform::Device::current().screen.width * scale());
    return std::isfinite(w) && w >= 1 && w <= kMaxSide ? static_cast<int>(w) : 0;
}

int Renderer::pixelHeight() const
{
    const double h = std::round(platform::Device::current().screen.height * scale());
    return std::isfinite(h) && h >= 1 && h <= kMaxSide ? static_cast<int>(h) : 0;
}

Surface Renderer::renderScreen() const
{
    Surface out;
    renderScreen(out);
    return out;
}

void Renderer::renderScreen(Surface& target) const { (void)renderScreen(target, {}); }

Renderer::Rows Renderer::renderScreen(Surface& target, std::span<const uint8_t> blackRows) const
{
    const auto& model = platform::Device::current().screen;
    const int width = pixelWidth(), height = pixelHeight();
    if (!target || target.width() != width || target.height() != height) {
        target = Surface::create(width, height);
        blackRows = {};
    }
    if (!target)
        throw std::runtime_error("cannot draw a screen of " + std::to_string(model.width) + " x " + std::to_string(model.height) +
                                 " points at scale " + std::to_string(scale()));
    const CGRect screen = CGRectMake(0, 0, model.width, model.height);
    const std::vector<rt::Ref<UIWindow>> windows = ScreenCover::shownWindows();
    const ScreenCover start = ScreenCover::of(windows, screen);

    // What covers the screen sets every pixel itself; otherwise the screen starts black. A cover
    // with the wallpaper over it may be kept from the last frame (see BottomCache); a cover of
    // plain black is the screen's black, and drawing starts with what it holds.
    const UIView* cover = nullptr;
    std::optional<BottomCache::Bottom> bottom;
    if (start.covered && !m_options.groupEveryFade && start.window < windows.size()) {
        const UIWindow& window = *windows[start.window];
        cover = start.subview ? window.subviews()[*start.subview].get() : &window;
        bottom = BottomCache::of(window, *cover, width, height, {model.width, model.height});
    }
    const bool blackCover = cover && !bottom && isPlainBlack(*cover);
    if (!start.covered || blackCover || m_options.groupEveryFade)
        clearToBlack(target, blackRows);
    cairo_t* cr = cairo_create(target.get());
    cairo_scale(cr, width / model.width, height / model.height);

    Backdrop backdrop(target.get());
    ViewPainter painter(cr, backdrop, {0, 0, static_cast<double>(width), static_cast<double>(height)}, m_options.groupEveryFade,
                        m_options.groupEveryFade ? nullptr : &m_kept->blurs, m_options.groupEveryFade ? nullptr : &m_kept->images);
    // The path to the first view drawn; with a kept bottom, to what follows its wallpaper.
    std::vector<size_t> from;
    if (start.subview)
        from.push_back(*start.subview);
    if (blackCover) {
        from.push_back(0); // the cover's own paint is skipped, its subviews drawn
    } else if (bottom) {
        const UIWindow& window = *windows[start.window];
        std::vector<size_t> wallpaper = from;
        wallpaper.push_back(0);
        if (!m_kept->bottom.restore(*bottom, target.get())) {
            // The cover's colour over every pixel, as its own drawing gives it, then the
            // wallpaper alone, kept as the next frame's bottom.
            cairo_save(cr);
            if (drawing::setColour(cr, cover->backgroundColor()))
                cairo_paint(cr);
            cairo_restore(cr);
            painter.paintOnly(window, wallpaper);
            cairo_surface_flush(target.get());
            m_kept->bottom.keep(std::move(*bottom), target.get());
            cairo_surface_mark_dirty(target.get());
        }
        from = wallpaper;
        from.back() = 1;
    }
    Rows drawn{0, height};
    if ((!start.covered || blackCover) && !m_options.groupEveryFade) // the old way draws faint subtrees too
        drawn = rowsReached(cr, windows, start, {0, 0, static_cast<double>(width), static_cast<double>(height)});
    for (size_t i = start.window; i < windows.size(); ++i)
        painter.paint(*windows[i], i == start.window ? std::span<const size_t>(from) : std::span<const size_t>{});
    m_kept->blurs.endFrame();
    m_kept->images.endFrame();

    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("drawing the screen failed: ") + cairo_status_to_string(status));
    cairo_surface_flush(target.get());
    return drawn;
}

void Renderer::writePng(const std::filesystem::path& path) const
{
    // Checked before drawing, so that a bad path costs nothing and reports itself first.
    auto file = PictureFile::open(path);
    if (!file)
        throw std::runtime_error(file.error().message);
    Surface picture = renderScreen();
    auto png = PngEncoder::encode(picture.get());
    if (!png)
        throw std::runtime_error(png.error().message);
    file->append(*png);
    if (platform::Status written = file->commit(); !written)
        throw std::runtime_error(written.error().message);
}

} // namespace render
