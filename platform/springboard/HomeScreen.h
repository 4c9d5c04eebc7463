#pragma once
// HomeScreen: the view of the host's home screen: its wallpaper, a grid of application icons
// with their names (the applications registered at boot first, then the phone's usual ones)
// and a dock of four more at the bottom. Icons come from the icon catalog, so an application's
// own picture shows; an application registered as having no icon is left out, and one whose
// picture cannot be read shows an empty grey tile. The icons are made the first time the
// home screen is shown (fill), not at boot, as most runs never leave the lock screen.
#include <string>
#include <vector>

#include <uikit/UIView.h>

#include "BootOptions.h"

class SBIconCatalog;

namespace springboard {

class HomeScreen {
public:
    // An empty view covering `screen` with the wallpaper.
    static rt::Ref<UIView> make(CGRect screen);
    // Lays the icons into `view` unless it has them already.
    static void fill(UIView* view, SBIconCatalog* catalog, const std::vector<IconEntry>& registered);

    // "com.example.mail" shows as "Mail".
    static std::string displayName(const std::string& bundleId);
};

} // namespace springboard
