#pragma once
// SBDashBoardViewController: the lock screen. It appears (viewWillAppear:) at boot, whenever
// the device locks and on every wake; it can be put in the screen-off mode a sleeping display
// keeps it in; it shows the host's own charging view when asked; it holds the notification
// list and a twelve-key passcode keypad that is hidden until asked for.
#include <vector>

#include <uikit/UILabel.h>
#include <uikit/UIViewController.h>

#include "SBDashBoardCombinedListViewController.h"
#include "SBPasscodeNumberPadButton.h"

class SBDashBoardViewController final : public UIViewController {
public:
    SBDashBoardViewController();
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

private:
    void updateChargingContent(bool showBattery);

    bool m_screenOff = false;
    bool m_chargingVisible = false;
    rt::Ref<SBDashBoardCombinedListViewController> m_list;
    rt::Ref<UILabel> m_caption;
    rt::Ref<UIView> m_chargingView;
    rt::Ref<UIView> m_batteryShell;
    rt::Ref<UIView> m_batteryFill;
    rt::Ref<UILabel> m_chargingLabel;
    rt::Ref<UIView> m_keypad;
    std::vector<rt::Ref<SBPasscodeNumberPadButton>> m_keys;
};
