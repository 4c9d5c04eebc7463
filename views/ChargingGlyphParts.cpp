/*
 * Builds and recolours the ring and bolt without keeping any state; the caller holds the
 * references that come back. makeRing leaves the colours unset, addRing places the ring and
 * colours it, and addBolt creates, loads and places the bolt in one step. Calling addRing before
 * addBolt is what puts the bolt on top.
 */
#include "ChargingGlyphParts.h"

#include <foundation/NSNumber.h>
#include <runtime/MessageSend.h>
#include <uikit/UIScreen.h>

namespace duskwell {

namespace {

constexpr const char* kBoltFolder = "/Library/Application Support/Duskwell/";
constexpr double kTrackAlpha = 0.2;

} // namespace

std::string ChargingGlyphParts::boltImagePath(double screenScale)
{
    auto scale = NSNumber::numberWithFloat(static_cast<float>(screenScale));
    return std::string(kBoltFolder) + "bolt@" + scale->stringValue() + "x.png";
}

rt::Ref<CircularProgressView> ChargingGlyphParts::makeRing(CGRect frame, double width, double progress)
{
    Id made = Id::adopt(class_createInstance(CircularProgressView::class_()));
    auto ring = rt::sendAs<CircularProgressView>(made.get(), DW_SEL("initWithFrame:"), frame);
    // A failed initialiser gives a null ring, which callers may store, as addRing and applyTint
    // check for it.
    if (!ring)
        return nullptr;
    ring->setTrackWidth(width);
    ring->setProgressWidth(width);
    ring->setRoundedCornersWidth(0);
    ring->setFillColor(UIColor::clearColor().get());
    ring->setProgress(progress);
    return ring;
}

void ChargingGlyphParts::addRing(UIView* container, CircularProgressView* ring)
{
    container->addSubview(ring);
    if (!ring)
        return;
    auto green = UIColor::greenColor();
    ring->setTrackColor(green->colorWithAlphaComponent(kTrackAlpha).get());
    ring->setProgressColor(green.get());
}

rt::Ref<UIImageView> ChargingGlyphParts::addBolt(UIView* container)
{
    auto bolt = rt::create<UIImageView>();
    bolt->setTintColor(UIColor::greenColor().get());
    bolt->setContentMode(UIViewContentModeScaleAspectFit);
    auto image = UIImage::imageWithContentsOfFile(boltImagePath(UIScreen::mainScreen()->scale()));
    // Template mode makes the image take the tint colour, so a later applyTint recolours it
    // without reading the file again.
    bolt->setImage(image ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate).get() : nullptr);
    container->addSubview(bolt.get());
    return bolt;
}

void ChargingGlyphParts::applyTint(CircularProgressView* ring, UIImageView* bolt, UIColor* colour)
{
    if (ring) {
        // Derived from the new colour at each call, so repeated tints do not fade the track
        // further.
        ring->setTrackColor(colour ? colour->colorWithAlphaComponent(kTrackAlpha).get() : nullptr);
        ring->setProgressColor(colour);
    }
    if (bolt)
        bolt->setTintColor(colour);
}

} // namespace duskwell
