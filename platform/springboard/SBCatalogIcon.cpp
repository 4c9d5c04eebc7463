/*
 * Makes an application icon's picture at the requested size and keeps one result for each format
 * number, so a later call with the same format skips the drawing.
 */
#include "SBCatalogIcon.h"

#include <uikit/UIScreen.h>

#include "IconArtist.h"

double SBCatalogIcon::sideForFormat(int format)
{
    switch (format) {
    case 0: return 29;
    case 1: return 40;
    default: return 60;
    }
}

Id SBCatalogIcon::generateIconImage(int format)
{
    // Indexing adds an empty entry on the first request for a format. A picture file that cannot
    // be read leaves the entry empty, so the next call tries the file again.
    auto& cached = m_images[format];
    if (!cached) {
        const double side = sideForFormat(format);
        const double scale = UIScreen::mainScreen()->scale();
        if (!m_pictureFile) {
            cached = springboard::IconArtist::generated(m_bundleId, side, scale);
        } else if (auto picture = UIImage::imageWithContentsOfFile(*m_pictureFile)) {
            cached = springboard::IconArtist::fromPicture(*picture, side, scale);
        }
    }
    return Id(cached.get());
}

Class SBCatalogIcon::class_()
{
    return rt::ClassBuilder::subclass<SBCatalogIcon, NSObject>("SBCatalogIcon", [](rt::ClassBuilder& b) {
        b.member<&SBCatalogIcon::generateIconImage>("generateIconImage:");
        b.method("applicationBundleID", +[](id self, SEL) {
            return Id(NSString::make(static_cast<SBCatalogIcon*>(self)->bundleId()));
        });
    });
}
