/*
 * Recognises a frame that starts with one opaque colour and one plain image, and carries those
 * pixels to later frames by copying. of() builds the key or refuses, restore() copies only when
 * key and picture both match, and keep() must be given the target before anything else is drawn on
 * it.
 */
#include "BottomCache.h"

#include <progress/CircularProgressView.h>
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>

#include "Placement.h"

namespace render {

namespace {

void add(std::vector<double>& key, CGRect r) { key.insert(key.end(), {r.origin.x, r.origin.y, r.size.width, r.size.height}); }

void addPlacement(std::vector<double>& key, const UIView& view)
{
    const auto values = placementValues(view);
    key.insert(key.end(), values.begin(), values.end());
}

// The SOURCE operator replaces the old pixels, alpha included, instead of blending over them.
void copy(cairo_surface_t* from, cairo_surface_t* to)
{
    cairo_t* cr = cairo_create(to);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(to);
}

} // namespace

std::optional<BottomCache::Bottom> BottomCache::of(const UIView& window, const UIView& cover, int width, int height, CGSize points)
{
    // The cover's own drawing must be its colour alone.
    const UIColor* colour = cover.backgroundColor();
    // Writing !(alpha >= 1) also refuses NaN. The empty check has to come before front() is called
    // below.
    if (!colour || !(colour->alpha >= 1) || cover.subviews().empty() || dynamic_cast<const UIImageView*>(&cover) ||
        dynamic_cast<const UILabel*>(&cover) || dynamic_cast<const UIVisualEffectView*>(&cover) ||
        dynamic_cast<const CircularProgressView*>(&cover))
        return std::nullopt;
    auto* image = dynamic_cast<const UIImageView*>(cover.subviews().front().get());
    // The image's own background colour is not part of the key, so one that would show rules the
    // image out.
    if (!image || image->isHidden() || !(presentedAlphaOf(*image) >= 1) || !image->subviews().empty() || !image->image() ||
        !image->image()->hasPixels() || image->drawsAsTemplate() || (image->backgroundColor() && image->backgroundColor()->alpha > 0))
        return std::nullopt;
    Bottom b{&cover,
             image,
             {static_cast<double>(width), static_cast<double>(height), points.width, points.height, colour->red, colour->green, colour->blue},
             image->image()};
    addPlacement(b.key, window);
    addPlacement(b.key, cover);
    addPlacement(b.key, *image);
    add(b.key, image->imageRect());
    b.key.push_back(static_cast<double>(image->contentMode()));
    return b;
}

bool BottomCache::restore(const Bottom& bottom, cairo_surface_t* target) const
{
    // Images are compared by address, not content; a NaN in the key never equals itself and so
    // forces a miss.
    if (!m_pixels || m_key != bottom.key || m_picture.get() != bottom.picture.get())
        return false;
    copy(m_pixels.get(), target);
    return true;
}

void BottomCache::keep(Bottom bottom, cairo_surface_t* target)
{
    const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    if (!m_pixels || m_pixels.width() != w || m_pixels.height() != h)
        m_pixels = Surface::create(w, h);
    // If no surface could be made, m_pixels is empty and restore() refuses, whatever old key
    // remains.
    if (!m_pixels)
        return;
    copy(target, m_pixels.get());
    m_key = std::move(bottom.key);
    m_picture = std::move(bottom.picture);
}

} // namespace render
