/*
 * Builds the home screen in two steps that share one view. make() gives the view its wallpaper as
 * the sole subview; fill() later puts the icon grid and the dock on top, and takes a second
 * subview as the sign that this was done already. Nothing else may be added to the view in
 * between, or the icons would not be laid out.
 */
#include "HomeScreen.h"

#include <algorithm>
#include <cctype>

#include <uikit/UIFont.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIScreen.h>

#include "IconArtist.h"
#include "SBCatalogIcon.h"
#include "SBIconCatalog.h"
#include "Wallpaper.h"

namespace springboard {

namespace {

constexpr const char* kGridApps[] = {"calendar", "photos", "camera",    "maps",  "clock",    "weather", "notes",
                                     "reminders", "news",  "books",     "wallet", "health",  "files",   "calculator",
                                     "compass",   "podcasts", "settings", "stocks", "translate", "voice-memos"};
constexpr const char* kDockApps[] = {"phone", "messages", "browser", "music"};

// Of the 92 points between rows the icon takes 60 and the label, starting 4 below it, another 16,
// so 12 stay free above the next row.
constexpr double kIcon = 60, kTop = 72, kRowPitch = 92;

// One icon with its name under it (or, in the dock, without), its top-left corner at (x, y).
void addIcon(UIView* into, SBCatalogIcon* icon, const std::string& bundleId, double x, double y, bool named)
{
    auto tile = rt::create<UIImageView>();
    tile->setFrame(CGRectMake(x, y, kIcon, kIcon));
    tile->setImage(rt::ref_cast<UIImage>(icon->generateIconImage(2)).get());
    if (!tile->image()) {
        tile->setBackgroundColor(UIColor::colorWithWhite(0.6, 0.6).get());
        tile->layer()->setCornerRadius(IconArtist::cornerRadius(kIcon));
    }
    into->addSubview(tile.get());
    if (!named)
        return;
    auto name = rt::create<UILabel>();
    // The label reaches 12 points past the icon on both sides to fit longer names. With columns 90
    // apart, as on a screen 390 wide, labels of 84 still keep 6 points between them.
    name->setFrame(CGRectMake(x - 12, y + kIcon + 4, kIcon + 24, 16));
    name->setText(HomeScreen::displayName(bundleId));
    name->setFont(UIFont::systemFontOfSize(12).get());
    name->setTextColor(UIColor::whiteColor().get());
    name->setTextAlignment(NSTextAlignmentCenter);
    into->addSubview(name.get());
}

} // namespace

// Keeps what follows the last dot: "com.example.voice-memos" gives "Voice memos". An identifier
// without a dot is used whole, and one ending in a dot gives an empty name.
std::string HomeScreen::displayName(const std::string& bundleId)
{
    std::string name = bundleId.substr(bundleId.rfind('.') == std::string::npos ? 0 : bundleId.rfind('.') + 1);
    std::replace(name.begin(), name.end(), '-', ' ');
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

rt::Ref<UIView> HomeScreen::make(CGRect screen)
{
    auto view = rt::create<UIView>();
    view->setFrame(screen);
    view->setUserInteractionEnabled(false); // a picture: touches go where they went before it
    auto wallpaper = rt::create<UIImageView>();
    wallpaper->setFrame(CGRectMake(0, 0, screen.size.width, screen.size.height));
    wallpaper->setImage(Wallpaper::homeScreen(screen.size, UIScreen::mainScreen()->scale()).get());
    view->addSubview(wallpaper.get());
    return view;
}

void HomeScreen::fill(UIView* view, SBIconCatalog* catalog, const std::vector<IconEntry>& registered)
{
    if (!view || view->subviews().size() > 1)
        return;
    const CGSize size = view->bounds().size;
    // Four columns leave five equal gaps. A width of 390 gives (390 - 240) / 5 = 30, so the icons
    // start at 30, 120, 210 and 300.
    const double gap = (size.width - 4 * kIcon) / 5;
    const double dockHeight = kIcon + 32, dockTop = size.height - dockHeight - 20;
    // At a height of 844 the dock starts at 732, and (732 - 72) / 92 gives 7 full rows. The floor
    // of 0 matters on a very short screen: a negative count would become a huge number of cells
    // when converted to size_t.
    const int rows = std::max(0, static_cast<int>((dockTop - kTop) / kRowPitch));

    std::vector<std::string> candidates;
    for (const IconEntry& e : registered)
        candidates.push_back(e.bundleId);
    for (const char* name : kGridApps)
        candidates.push_back(std::string("com.example.") + name);
    std::vector<std::pair<std::string, SBCatalogIcon*>> apps;
    for (const std::string& bundleId : candidates) {
        SBCatalogIcon* icon = catalog && !bundleId.empty() ? catalog->iconFor(bundleId) : nullptr;
        auto known = [&](auto& app) { return app.first == bundleId; };
        // The first mention of an identifier wins, so a registered application that is also in
        // kGridApps keeps its early place and is not shown twice.
        if (icon && std::none_of(apps.begin(), apps.end(), known))
            apps.emplace_back(bundleId, icon);
    }
    const size_t cells = static_cast<size_t>(rows) * 4;
    for (size_t i = 0; i < apps.size() && i < cells; ++i) {
        const size_t line = i / 4;
        const double col = static_cast<double>(i % 4), row = static_cast<double>(line);
        addIcon(view, apps[i].second, apps[i].first, gap + col * (kIcon + gap), kTop + row * kRowPitch, true);
    }

    auto dock = rt::create<UIView>();
    dock->setFrame(CGRectMake(10, dockTop, size.width - 20, dockHeight));
    dock->setBackgroundColor(UIColor::colorWithWhite(1, 0.22).get());
    dock->layer()->setCornerRadius(28);
    view->addSubview(dock.get());
    // Dock icons are added to the view and not to the dock plate, so they line up with the grid's
    // columns and lie above the plate. The offset of 16 centres 60 points in 92. A missing icon
    // leaves its place empty, as the position follows i.
    for (size_t i = 0; i < std::size(kDockApps); ++i) {
        const std::string bundleId = std::string("com.example.") + kDockApps[i];
        if (SBCatalogIcon* icon = catalog ? catalog->iconFor(bundleId) : nullptr)
            addIcon(view, icon, bundleId, gap + static_cast<double>(i) * (kIcon + gap), dockTop + 16, false);
    }
}

} // namespace springboard
