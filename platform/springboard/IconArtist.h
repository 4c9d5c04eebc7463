#pragma once
// IconArtist: the pictures of application icons. An application without an icon file gets a
// rounded square in colours derived from a hash of its bundle identifier, so the same
// identifier always gives the same picture and different identifiers rarely look alike. A
// supplied picture is redrawn into the same rounded square. Images are `points` wide and
// high at `scale` pixels per point.
#include <cstdint>
#include <string_view>

#include <uikit/UIImage.h>

namespace springboard {

class IconArtist {
public:
    // FNV-1a of the identifier's bytes: stable across runs and machines.
    static uint32_t hashOf(std::string_view bundleId);

    static rt::Ref<UIImage> generated(std::string_view bundleId, double points, double scale);
    static rt::Ref<UIImage> fromPicture(const UIImage& picture, double points, double scale);

    // The icon's corner radius for its side, as the home screen's mask rounds it.
    static double cornerRadius(double points) { return points * 0.225; }
};

} // namespace springboard
