/*
 * Puts a ring and a bolt into one view and drives the ring from the device's battery level. init
 * creates both parts with the ring empty, layoutSubviews places them again at each layout pass,
 * and animateBattery refills the ring. Both parts can be replaced or cleared through their
 * setters, so later steps check them for null.
 */
#include "DuskwellAnimatedGlyphView.h"

#include <runtime/MessageSend.h>
#include <uikit/UIDevice.h>

#include "ChargingGlyphParts.h"

namespace {

constexpr double kRingWidth = 10;
constexpr double kFillDuration = 0.5;
constexpr double kFillDelay = 0.4;

} // namespace

Id DuskwellAnimatedGlyphView::init()
{
    Id self = UIView::init();
    // The parts are built only if the base initialiser returned this very object; otherwise its
    // result is passed on untouched.
    if (self.get() != this)
        return self;
    m_batteryIndicator = duskwell::ChargingGlyphParts::makeRing(bounds(), kRingWidth, 0);
    duskwell::ChargingGlyphParts::addRing(this, m_batteryIndicator.get());
    m_boltImageView = duskwell::ChargingGlyphParts::addBolt(this);
    return self;
}

void DuskwellAnimatedGlyphView::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGSize size = frame().size;
    const double w = size.width, h = size.height;
    if (m_batteryIndicator)
        m_batteryIndicator->setFrame(bounds());
    // The bolt's square is sized from the width alone, while the height only moves it: a 200 x 200
    // view gives (75, 50, 50, 50).
    if (m_boltImageView)
        m_boltImageView->setFrame(CGRectMake(w / 2 - w / 8, h / 4, w / 4, w / 4));
}

void DuskwellAnimatedGlyphView::animateBattery()
{
    if (!m_batteryIndicator)
        return;
    m_batteryIndicator->setProgress(0);
    const double level = static_cast<double>(UIDevice::currentDevice()->batteryLevel());
    m_batteryIndicator->setProgress(level, CircularProgressTimingEaseOut, kFillDuration, kFillDelay);
}

void DuskwellAnimatedGlyphView::setTintColour(UIColor* c) // NOLINT(bugprone-virtual-near-miss)
{
    duskwell::ChargingGlyphParts::applyTint(m_batteryIndicator.get(), m_boltImageView.get(), c);
}

Class DuskwellAnimatedGlyphView::class_()
{
    using T = DuskwellAnimatedGlyphView;
    return rt::ClassBuilder::subclass<T, UIView>("DuskwellAnimatedGlyphView", [](rt::ClassBuilder& b) {
        b.member<&T::layoutSubviews>("layoutSubviews");
        b.member<&T::animateBattery>("animateBattery");
        b.member<&T::setTintColour>("setTintColour:");
        b.member<&T::batteryIndicator>("batteryIndicator");
        b.member<&T::setBatteryIndicator>("setBatteryIndicator:");
        b.member<&T::boltImageView>("boltImageView");
        b.member<&T::setBoltImageView>("setBoltImageView:");
    });
}
