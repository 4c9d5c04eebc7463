#include "SBDashBoardViewController.h"

#include <algorithm>
#include <cmath>

#include <foundation/Device.h>
#include <runtime/MessageSend.h>
#include <uikit/UIScreen.h>

#include "Host.h"

namespace {

struct Key {
    const char* number;
    const char* letters;
};
constexpr Key kKeys[12] = {{"1", ""},    {"2", "ABC"}, {"3", "DEF"},  {"4", "GHI"}, {"5", "JKL"}, {"6", "MNO"},
                           {"7", "PQRS"}, {"8", "TUV"}, {"9", "WXYZ"}, {"*", ""},    {"0", "+"},   {"#", ""}};
constexpr double kKeyColumnGap = 28, kKeyRowGap = 16;

rt::Ref<UILabel> whiteLabel(double size, UIFontWeight weight)
{
    auto label = rt::create<UILabel>();
    label->setTextColor(UIColor::whiteColor().get());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(UIFont::systemFontOfSize(size, weight).get());
    return label;
}

} // namespace

SBDashBoardViewController::SBDashBoardViewController() : m_list(rt::create<SBDashBoardCombinedListViewController>()) {}

void SBDashBoardViewController::loadView()
{
    auto root = rt::create<UIView>();
    root->setFrame(UIScreen::mainScreen()->bounds());
    root->setBackgroundColor(UIColor::colorWithRed(0.11, 0.13, 0.22, 1).get());

    m_caption = whiteLabel(17, UIFontWeightSemibold);
    m_caption->setText("Locked");
    root->addSubview(m_caption.get());
    root->addSubview(m_list->view());

    m_chargingView = rt::create<UIView>();
    m_chargingView->setHidden(true);
    m_batteryShell = rt::create<UIView>();
    m_batteryShell->setBackgroundColor(UIColor::colorWithWhite(1, 0.25).get());
    m_batteryShell->layer()->setCornerRadius(10);
    m_batteryShell->setClipsToBounds(true);
    m_batteryFill = rt::create<UIView>();
    m_batteryFill->setBackgroundColor(UIColor::colorWithRed(0.3, 0.85, 0.39, 1).get());
    m_batteryShell->addSubview(m_batteryFill.get());
    m_chargingLabel = whiteLabel(20, UIFontWeightMedium);
    m_chargingView->addSubview(m_batteryShell.get());
    m_chargingView->addSubview(m_chargingLabel.get());
    root->addSubview(m_chargingView.get());

    m_keypad = rt::create<UIView>();
    m_keypad->setBackgroundColor(UIColor::colorWithWhite(0, 0.45).get());
    m_keypad->setHidden(true);
    for (const Key& k : kKeys) {
        auto key = rt::create<SBPasscodeNumberPadButton>();
        key->setKey(k.number, k.letters);
        m_keypad->addSubview(key.get());
        m_keys.push_back(key);
    }
    root->addSubview(m_keypad.get());
    setView(root.get());
}

void SBDashBoardViewController::viewWillAppear(bool)
{
    if (auto* host = springboard::Host::current())
        ++host->record().lockScreenAppearances;
}

void SBDashBoardViewController::viewDidLayoutSubviews()
{
    const CGSize size = view()->bounds().size;
    const double w = size.width, h = size.height;
    m_caption->setFrame(CGRectMake(0, h * 0.08, w, 24));
    const double listRows = static_cast<double>(SBDashBoardCombinedListViewController::maxRows);
    m_list->view()->setFrame(CGRectMake(16, h * 0.3, w - 32, listRows * (SBDashBoardCombinedListViewController::rowHeight + 8)));
    m_chargingView->setFrame(CGRectMake(w / 2 - 80, h * 0.42, 160, 110));
    m_batteryShell->setFrame(CGRectMake(20, 0, 120, 56));
    m_chargingLabel->setFrame(CGRectMake(0, 70, 160, 30));

    m_keypad->setFrame(CGRectMake(0, 0, w, h));
    const double side = SBPasscodeNumberPadButton::side;
    const double x0 = (w - (3 * side + 2 * kKeyColumnGap)) / 2;
    const double y0 = h * 0.36;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const double col = static_cast<double>(i % 3), row = static_cast<double>(i / 3);
        m_keys[i]->setFrame(CGRectMake(x0 + col * (side + kKeyColumnGap), y0 + row * (side + kKeyRowGap), side, side));
    }
}

void SBDashBoardViewController::setInScreenOffMode(bool screenOff)
{
    m_screenOff = screenOff;
    if (auto* host = springboard::Host::current())
        host->record().screenOffMode = screenOff;
}

void SBDashBoardViewController::updateChargingContent(bool showBattery)
{
    auto& device = platform::Device::current();
    const double level = std::clamp(static_cast<double>(device.batteryLevel), 0.0, 1.0);
    m_batteryShell->setHidden(!showBattery);
    m_batteryFill->setFrame(CGRectMake(0, 0, 120 * level, 56));
    const long percent = std::lround(level * 100);
    if (device.batteryState == 3)
        m_chargingLabel->setText("Charged");
    else
        m_chargingLabel->setText(showBattery ? "Charging " + std::to_string(percent) + "%" : "Charging");
}

void SBDashBoardViewController::transitionChargingViewToVisible(bool visible, bool showBattery, bool animated)
{
    view(); // the charging view is part of the loaded view
    m_chargingVisible = visible;
    if (visible) {
        updateChargingContent(showBattery);
        m_chargingView->setHidden(false);
    }
    auto fade = [this, visible] { m_chargingView->setAlpha(visible ? 1 : 0); };
    if (animated)
        UIView::animate(0.3, fade);
    else
        UIView::performWithoutAnimation(fade);
    if (auto* host = springboard::Host::current()) {
        host->record().chargingViewVisible = visible;
        if (visible)
            ++host->record().chargingViewShows;
    }
}

void SBDashBoardViewController::setKeypadVisible(bool visible)
{
    view();
    m_keypad->setHidden(!visible);
    m_caption->setText(visible ? "Enter Passcode" : "Locked");
}

bool SBDashBoardViewController::isKeypadVisible() const { return m_keypad && !m_keypad->isHidden(); }

Class SBDashBoardViewController::class_()
{
    return rt::ClassBuilder::subclass<SBDashBoardViewController, UIViewController>("SBDashBoardViewController", [](rt::ClassBuilder& b) {
        b.member<&SBDashBoardViewController::viewWillAppear>("viewWillAppear:");
        b.member<&SBDashBoardViewController::setInScreenOffMode>("setInScreenOffMode:");
        b.member<&SBDashBoardViewController::isInScreenOffMode>("isInScreenOffMode");
        b.member<&SBDashBoardViewController::transitionChargingViewToVisible>("_transitionChargingViewToVisible:showBattery:animated:");
    });
}
