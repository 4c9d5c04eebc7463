// Charging: when the phone starts charging, the large ring around the bolt grows in and fills
// to the battery level; two seconds later the nightstand face takes over or the lock screen
// returns. A full battery counts as on power: it neither wakes the display nor plays the
// animation, so the nightstand does not light up in the night the moment the battery fills.
#include <foundation/RunLoop.h>
#include <uikit/UIDevice.h>
#include <views/DuskwellAnimatedGlyphView.h>
#include <views/DuskwellChargingViewController.h>
#include <views/DuskwellIndicatorViewController.h>
#include <views/DuskwellNotificationViewController.h>
#include <views/DuskwellTimeDisplayViewController.h>

#include <host/DuskwellSettings.h>

#include "DuskwellSystemController.h"
#include "HostObjects.h"

namespace {
constexpr double kGrowDuration = 0.4;
constexpr int64_t kHandOver = 2000000000;
constexpr double kGlyphStartScale = 0.8;

bool onPower(long state) { return state == UIDeviceBatteryStateCharging || state == UIDeviceBatteryStateFull; }
} // namespace

void DuskwellSystemController::updateStatusForCharging()
{
    const auto& settings = duskwell::duskwellSettings;
    if (settings.animateWhenLocked && !duskwell::hostIsLocked())
        return;

    long state = UIDevice::currentDevice()->batteryState();
    if (state == UIDeviceBatteryStateFull)
        return;
    if (state != UIDeviceBatteryStateCharging) {
        awakeDisplay();
        return;
    }
    if (m_isAnimating)
        return;

    m_displayOff = true;
    m_animatedGlyphView->setTransform(CGAffineTransformMakeScale(kGlyphStartScale, kGlyphStartScale));
    m_isAnimating = true;
    m_wokeDuringAnimation = false;
    showHostWindow();
    m_animatedGlyphView->animateBattery();

    // The children keep their last alphas while the layer is hidden (the quick look's card and
    // buttons, the small ring and the dot at 1 from the start). Faded out with the layer
    // fading in, they would show as a ghost for the first 0.4 s; so on a layer nobody sees
    // they go at once and only the glyph fades in. On a layer that shows, they cross-fade.
    if (view()->presentedAlpha() <= 0) {
        for (UIView* child : {m_timeDisplay->view(), m_chargingView->view(), m_indicatorView->view(), m_notificationView->view()})
            child->setAlpha(0);
    }

    UIView::animate(kGrowDuration, 0, UIViewAnimationOptionCurveEaseIn, [&] {
        view()->setAlpha(1);
        m_animatedGlyphView->setAlpha(1);
        m_timeDisplay->view()->setAlpha(0);
        m_chargingView->view()->setAlpha(0);
        m_indicatorView->view()->setAlpha(0);
        m_notificationView->view()->setAlpha(0);
    });
    UIView::animate(kGrowDuration, 0, UIViewAnimationOptionCurveEaseIn,
                    [&] { m_animatedGlyphView->setTransform(CGAffineTransformMakeScale(1.0, 1.0)); });

    rt::Ref<DuskwellSystemController> self(this);
    dispatch_after(dispatch_time(platform::DISPATCH_TIME_NOW, kHandOver), dispatch_get_main_queue(),
                   [self] { self->handOverAfterChargingAnimation(); });
}

void DuskwellSystemController::handOverAfterChargingAnimation()
{
    m_isAnimating = false;
    if (!duskwell::duskwellSettings.transition) {
        awakeDisplay();
        return;
    }
    // The face is entered only on a phone still on power that nobody woke meanwhile: entering
    // it locks the phone, which must not happen after an unplug, a tap or a button.
    if (!onPower(UIDevice::currentDevice()->batteryState()) || m_wokeDuringAnimation)
        return;
    sleepDisplay();
    unhideUI();
}
