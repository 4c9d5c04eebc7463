// The visible life of the nightstand layer: showing the face, fading it, bringing it back,
// lowering the layer, and the tap that decides between them.
#include <foundation/NSNotificationCenter.h>
#include <foundation/RunLoop.h>
#include <uikit/UIScreen.h>
#include <views/DuskwellChargingViewController.h>
#include <views/DuskwellIndicatorViewController.h>
#include <views/DuskwellNotificationViewController.h>
#include <views/DuskwellTimeDisplayViewController.h>
#include <views/DuskwellAnimatedGlyphView.h>

#include <host/DuskwellSettings.h>

#include "DuskwellSystemController.h"
#include "HostObjects.h"

namespace {

// The durations are single-precision values, as the face's animations have always used.
const double kFaceDuration = static_cast<double>(0.4f);
const double kWakeDuration = static_cast<double>(0.3f);
constexpr double kFadeDelay = 10.0;
// In nanoseconds, so 0.2 s.
constexpr int64_t kBiometricRearm = 200000000;

void noteBiometric(SEL note) { rt::send<void>(duskwell::hostShared("SBUIBiometricResource").get(), note); }

// Off while the face is up, on again when awakeDisplay lowers the layer; fading the face leaves it
// off.
void setGestureViewInteraction(bool enabled)
{
    rt::send<void>(duskwell::hostShared("FBSystemGestureView").get(), DW_SEL("setUserInteractionEnabled:"), enabled);
}

} // namespace

void DuskwellSystemController::scheduleFadeTimer()
{
    // Keeps at most one timer pending; otherwise the older one would still fire and fade the face
    // early.
    stopFadeTimer();
    m_fadeTimer = NSTimer::scheduledTimer(kFadeDelay, this, DW_SEL("fadeDisplay"), false);
}

void DuskwellSystemController::stopFadeTimer()
{
    // Does nothing without a timer, so callers need not check first.
    if (m_fadeTimer)
        m_fadeTimer->invalidate();
    m_fadeTimer = nullptr;
}

void DuskwellSystemController::showHostWindow()
{
    // The window is the layer's superview; while the layer has none, nothing happens.
    if (UIView* window = view()->superview(); window && window->isHidden())
        window->setHidden(false);
}

// Enters the face from any state: the children are cleared, placed and refreshed first, then faded
// in to the brightness setting while the layer goes to full alpha.
void DuskwellSystemController::sleepDisplay()
{
    // A face just shown is not faded, whatever an earlier charging animation left behind.
    m_displayOff = false;

    // Clears at once whatever an earlier state left showing, so the fade below starts from
    // nothing.
    UIView::performWithoutAnimation([&] {
        m_animatedGlyphView->setAlpha(0);
        m_notificationView->view()->setAlpha(0);
        m_timeDisplay->view()->setAlpha(0);
        m_chargingView->view()->setAlpha(0);
        m_indicatorView->view()->setAlpha(0);
    });
    CGRect screen = UIScreen::mainScreen()->bounds();
    double W = screen.size.width, H = screen.size.height;
    // The layer takes no touches until the end of this method, when the face is set up.
    view()->setUserInteractionEnabled(false);
    m_chargingView->view()->setFrame(CGRectMake(W - W / 4 - 25, H / 3 - 20, 20, 20));
    noteBiometric(DW_SEL("noteScreenDidTurnOff"));
    setGestureViewInteraction(false);
    showHostWindow();

    m_timeDisplay->updateDateTime();
    m_chargingView->updateBattery();
    updateStatusIcons();
    // Spans from a sixth to three quarters of the width: at W = 360 it starts at 60 and is 210
    // wide, ending at 270. The battery view, at 245 and 20 wide, ends 5 short of that.
    m_timeDisplay->view()->setFrame(CGRectMake(W / 6, H / 3, W / 2 + W / 4 - W / 6, H / 8));

    double brightness = static_cast<double>(duskwell::duskwellSettings.brightness);
    rt::Ref<DuskwellSystemController> self(this);
    // Numbers this change so that a late completion can tell it was overtaken. If this takes 5 and
    // awakeDisplay then takes 6, the completion here finds 6 and leaves m_asleep alone.
    const uint64_t change = ++m_displayChanges;
    UIView::animate(
        kFaceDuration, 0, UIViewAnimationOptionCurveEaseIn,
        [&] {
            view()->setAlpha(1);
            m_notificationView->view()->setAlpha(0);
            m_timeDisplay->view()->setAlpha(brightness);
            m_chargingView->view()->setAlpha(brightness);
            m_indicatorView->view()->setAlpha(brightness);
        },
        [self, change](bool) {
            if (self->m_displayChanges == change)
                self->m_asleep = true;
        });

    duskwell::revokeAuthentication();
    NSNotificationCenter::defaultCenter()->postNotificationName("com.emberfinch.Duskwell.sleep", this);
    scheduleFadeTimer();
    view()->setUserInteractionEnabled(true);
}

void DuskwellSystemController::awakeDisplay()
{
    // Leaving the face stops its fade: a timer left pending would fade a later face early.
    stopFadeTimer();
    // Set on every wake; updateStatusForCharging clears it when an animation starts, and the
    // hand-over reads it to leave a woken phone alone.
    m_wokeDuringAnimation = true;

    rt::send<void>(duskwell::hostShared("SBDashBoardViewController").get(), DW_SEL("setInScreenOffMode:"), false);
    setGestureViewInteraction(true);
    rt::Ref<DuskwellSystemController> self(this);
    const uint64_t change = ++m_displayChanges;
    // Only the layer fades; the children keep their alphas, which is why sleepDisplay and the
    // charging animation reset them.
    UIView::animate(
        kWakeDuration, 0, UIViewAnimationOptionCurveEaseIn, [&] { view()->setAlpha(0); },
        [self, change](bool) {
            if (self->m_displayChanges == change)
                self->m_asleep = false;
            // The off note comes first and the on note follows 0.2 s later.
            noteBiometric(DW_SEL("noteScreenDidTurnOff"));
            dispatch_after(dispatch_time(platform::DISPATCH_TIME_NOW, kBiometricRearm), dispatch_get_main_queue(),
                           [] { noteBiometric(DW_SEL("noteScreenWillTurnOn")); });
        });
}

void DuskwellSystemController::fadeDisplay()
{
    // Makes the next tap bring the face back instead of lowering the layer. The layer itself keeps
    // its alpha; only the three children fade.
    m_displayOff = true;
    if (m_fadeTimer)
        m_fadeTimer->invalidate(); // the property keeps the spent timer
    UIView::animate(kFaceDuration, 0, UIViewAnimationOptionCurveEaseIn, [&] {
        m_timeDisplay->view()->setAlpha(0);
        m_chargingView->view()->setAlpha(0);
        m_indicatorView->view()->setAlpha(0);
    });
}

// Brings back the children alone and never raises the layer's alpha, so the layer must already be
// showing or on its way, as after sleepDisplay.
void DuskwellSystemController::unhideUI()
{
    m_notificationView->setIsShowingQuickReply(false);
    CGRect screen = UIScreen::mainScreen()->bounds();
    double W = screen.size.width, H = screen.size.height;
    m_chargingView->view()->setFrame(CGRectMake(W - W / 4 - 25, H / 3 - 20, 20, 20));
    // Centred: at W = 360 the 6-point dot runs from 177 to 183.
    m_indicatorView->view()->setFrame(CGRectMake(W / 2 - 3, H / 3 - 25, 6, 6));
    UIView::performWithoutAnimation([&] { m_notificationView->view()->setAlpha(0); });

    m_timeDisplay->updateDateTime();
    m_chargingView->updateBattery();
    updateStatusIcons();

    stopFadeTimer();
    m_displayOff = false;
    // The face gets a full 10 seconds again, counted from this call.
    scheduleFadeTimer();

    double brightness = static_cast<double>(duskwell::duskwellSettings.brightness);
    UIView::animate(kFaceDuration, 0, UIViewAnimationOptionCurveEaseIn, [&] {
        m_timeDisplay->view()->setAlpha(brightness);
        m_chargingView->view()->setAlpha(brightness);
        m_indicatorView->view()->setAlpha(brightness);
    });
}

void DuskwellSystemController::tapDisplay()
{
    // Must be tested before m_displayOff, which the charging animation also sets: in the other
    // order a tap during the animation would show the face instead of waking.
    if (m_isAnimating) {
        awakeDisplay();
        return;
    }
    if (m_displayOff) {
        unhideUI();
        return;
    }
    stopFadeTimer();
    awakeDisplay();
}
