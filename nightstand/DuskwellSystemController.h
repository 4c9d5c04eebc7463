#pragma once
// DuskwellSystemController: the nightstand layer of one status-bar window. It owns the layer
// (a black full-screen root view, invisible until shown), the clock, the small charging ring,
// the notification indicator, the large charging glyph, the quick look and the tap surface,
// and decides when the layer is shown, dimmed, faded, lowered, taken over by the charging
// animation or by a notification. The controller initialised last is the shared instance
// every other part reaches it by; the link is non-owning (the window owns its controller).
//
// Timing: the face comes up and fades over 0.4 s (single precision) and the layer lowers over
// 0.3 s, both ease-in and closed to touches while they run; the face fades 10 s after it was
// last shown. At most one fade timer is pending at a time: showing the face again restarts
// it, and lowering the layer stops it, so a face never fades early because of an earlier one.
#include <foundation/NSArray.h>
#include <foundation/NSString.h>
#include <foundation/NSTimer.h>
#include <uikit/UIViewController.h>

class DuskwellTimeDisplayViewController;
class DuskwellChargingViewController;
class DuskwellIndicatorViewController;
class DuskwellNotificationViewController;
class DuskwellAnimatedGlyphView;

class DuskwellSystemController final : public UIViewController {
protected:
    friend struct rt::Factory;
    DuskwellSystemController();

public:
    ~DuskwellSystemController() override;
    static Class class_();
    static DuskwellSystemController* sharedInstance();

    Id init() override;
    NSMutableArray* notificationIdentifiers() const { return m_notificationList.get(); }

    // Sleep, wake and fade.
    void sleepDisplay();
    void awakeDisplay();
    void fadeDisplay();
    void unhideUI();
    void tapDisplay();
    bool isAsleep() const { return m_asleep; }
    bool isScreenOn() const { return !m_asleep; }

    // Charging.
    void updateStatusForCharging();

    // Notifications.
    bool allowNotificationView();
    void presentNotificationWithApp(NSString* app, NSString* title, NSString* subtitle, NSString* description, id action, id dismiss);
    void updateStatusIcons();
    void reloadCurrentNotifications();

    // Properties.
    DuskwellTimeDisplayViewController* timeDisplay() const { return m_timeDisplay.get(); }
    DuskwellChargingViewController* chargingView() const { return m_chargingView.get(); }
    DuskwellIndicatorViewController* indicatorView() const { return m_indicatorView.get(); }
    DuskwellNotificationViewController* notificationView() const { return m_notificationView.get(); }
    DuskwellAnimatedGlyphView* animatedGlyphView() const { return m_animatedGlyphView.get(); }
    UIView* wakeGesture() const { return m_wakeGesture.get(); }
    NSTimer* fadeTimer() const { return m_fadeTimer.get(); }
    bool displayOff() const { return m_displayOff; }
    bool isAnimating() const { return m_isAnimating; }
    NSMutableArray* notificationList() const { return m_notificationList.get(); }

private:
    void scheduleFadeTimer();
    void stopFadeTimer();
    void returnAfterPresentation(uint64_t presentation);
    void handOverAfterChargingAnimation();
    void showHostWindow();

    rt::Ref<DuskwellTimeDisplayViewController> m_timeDisplay;
    rt::Ref<DuskwellChargingViewController> m_chargingView;
    rt::Ref<DuskwellIndicatorViewController> m_indicatorView;
    rt::Ref<DuskwellNotificationViewController> m_notificationView;
    rt::Ref<DuskwellAnimatedGlyphView> m_animatedGlyphView;
    rt::Ref<UIView> m_wakeGesture;
    rt::Ref<NSTimer> m_fadeTimer;
    bool m_asleep = false;
    bool m_displayOff = false;
    bool m_isAnimating = false;
    rt::Ref<NSMutableArray> m_notificationList;
    // Whether the display was woken since the charging animation began: the hand-over then
    // does not go back to the nightstand.
    bool m_wokeDuringAnimation = false;
    // Only the latest presentation's return step acts.
    uint64_t m_presentations = 0;
    // Only the latest of the face's entry and the layer's exit sets `asleep` when its animation
    // ends: an entry overtaken by a wake (a host alert 0.1 s after the face began to come up)
    // must not leave the nightstand asleep on an invisible layer, which would drop every later
    // sleep request and keep the display lit.
    uint64_t m_displayChanges = 0;
};
