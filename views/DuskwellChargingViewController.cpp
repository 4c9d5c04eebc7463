/*
 * Keeps a ring and a bolt in the controller's view and shows the battery level on demand. init
 * builds both, each layout pass fits them to the view's current size, and updateBattery copies the
 * level into the ring without animation. Nothing here watches the battery, so the ring changes
 * only when updateBattery is called.
 */
#include "DuskwellChargingViewController.h"

#include <runtime/MessageSend.h>
#include <uikit/UIDevice.h>

#include "ChargingGlyphParts.h"

namespace {

constexpr double kRingWidth = 3;
constexpr double kFirstProgress = 0.8;

} // namespace

Id DuskwellChargingViewController::init()
{
    Id self = UIViewController::init();
    if (self.get() != this)
        return self;
    UIView* container = view();
    // The bounds at this point give only a first frame; viewDidLayoutSubviews replaces it.
    m_batteryIndicator = duskwell::ChargingGlyphParts::makeRing(container->bounds(), kRingWidth, kFirstProgress);
    duskwell::ChargingGlyphParts::addRing(container, m_batteryIndicator.get());
    m_boltImageView = duskwell::ChargingGlyphParts::addBolt(container);
    return self;
}

void DuskwellChargingViewController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    UIView* container = view();
    const double w = container->frame().size.width;
    if (m_batteryIndicator)
        m_batteryIndicator->setFrame(container->bounds());
    // Both offsets come from the width, so the bolt is centred only in a square view: a width of
    // 60 gives (15, 15, 30, 30).
    if (m_boltImageView)
        m_boltImageView->setFrame(CGRectMake(w / 4, w / 4, w / 2, w / 2));
}

void DuskwellChargingViewController::updateBattery()
{
    if (m_batteryIndicator)
        m_batteryIndicator->setProgress(static_cast<double>(UIDevice::currentDevice()->batteryLevel()));
}

void DuskwellChargingViewController::setGlyphTintColour(UIColor* c)
{
    duskwell::ChargingGlyphParts::applyTint(m_batteryIndicator.get(), m_boltImageView.get(), c);
}

Class DuskwellChargingViewController::class_()
{
    using T = DuskwellChargingViewController;
    // Messages sent by name find only what is registered, so a new operation needs an entry here
    // too.
    return rt::ClassBuilder::subclass<T, UIViewController>("DuskwellChargingViewController", [](rt::ClassBuilder& b) {
        b.member<&T::viewDidLayoutSubviews>("viewDidLayoutSubviews");
        b.member<&T::updateBattery>("updateBattery");
        b.member<&T::setGlyphTintColour>("setGlyphTintColour:");
        b.member<&T::batteryIndicator>("batteryIndicator");
        b.member<&T::setBatteryIndicator>("setBatteryIndicator:");
        b.member<&T::boltImageView>("boltImageView");
        b.member<&T::setBoltImageView>("setBoltImageView:");
    });
}
