#pragma once
// SBDashBoardViewController: the lock screen. It appears (viewWillAppear:) at boot (unless the
// host boots without it, its view hidden until then), whenever the device locks and on every
// wake; it can be put in the screen-off mode a sleeping display
// keeps it in; it shows the host's own charging view when asked; it holds the notification
// list and a twelve-key passcode keypad (over a blur of the screen) that is hidden until asked
// for. Over its wallpaper it shows the time and date in large white text; refreshClock()
// brings them up to the device's current date. While the screen is not in screen-off mode an
// event is kept due at the start of the next minute, so that the clock turns over on time on a
// screen where nothing else happens; it follows the date when the date or the clock moves.
#include <cstdint>
#include <vector>

#include <foundation/RunLoop.h>

#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIViewController.h>

#include "SBDashBoardCombinedListViewController.h"
#include "SBPasscodeNumberPadButton.h"

class SBDashBoardViewController final : public UIViewController {
protected:
    friend struct rt::Factory;
    SBDashBoardViewController();

public:
    static Class class_();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // setInScreenOffMode:
    virtual void setInScreenOffMode(bool screenOff);
    bool isInScreenOffMode() const { return m_screenOff; }
    // _transitionChargingViewToVisible:showBattery:animated:
    virtual void transitionChargingViewToVisible(bool visible, bool showBattery, bool animated);
    bool isChargingViewVisible() const { return m_chargingVisible; }
    UIView* chargingView() const { return m_chargingView.get(); }

    void setKeypadVisible(bool visible);
    bool isKeypadVisible() const;
    const std::vector<rt::Ref<SBPasscodeNumberPadButton>>& keypadButtons() const { return m_keys; }

    SBDashBoardCombinedListViewController* listController() const { return m_list.get(); }

    void refreshClock();
    UILabel* timeLabel() const { return m_time.get(); }
    UILabel* dateLabel() const { return m_date.get(); }

private:
    void updateChargingContent(bool showBattery);
    void keepClockTicking();

    bool m_screenOff = false;
    bool m_chargingVisible = false;
    rt::NonNull<SBDashBoardCombinedListViewController> m_list;
    rt::Ref<UILabel> m_caption;
    rt::Ref<UIImageView> m_wallpaper;
    rt::Ref<UILabel> m_time;
    rt::Ref<UILabel> m_date;
    long m_clockMinute = -1; // the minute the clock shows, so it is formatted once a minute
    platform::RunLoop::EventId m_tick = 0; // due at the start of the next minute, or none
    int64_t m_tickDue = -1;
    rt::Ref<UIView> m_chargingView;
    rt::Ref<UIView> m_batteryShell;
    rt::Ref<UIView> m_batteryFill;
    rt::Ref<UIView> m_batteryNub;
    rt::Ref<UILabel> m_chargingLabel;
    rt::Ref<UIView> m_keypad;
    rt::Ref<UIView> m_keypadBackdrop;
    std::vector<rt::Ref<SBPasscodeNumberPadButton>> m_keys;
};
