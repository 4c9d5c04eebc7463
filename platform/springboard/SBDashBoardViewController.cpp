/*
 * Builds the lock screen and keeps it current: wallpaper, clock, notification list, charging view
 * and passcode keypad. loadView assembles the subviews and viewDidLayoutSubviews places them, so
 * methods that may run earlier either call view() first or test a member for null. The clock
 * drives itself: refreshClock writes the labels, then has keepClockTicking schedule the next
 * refresh on the main run loop, except in screen-off mode. Appearances, screen-off mode and
 * charging changes also go into the current host's record, when there is a host.
 */
#include "SBDashBoardViewController.h"

#include <algorithm>
#include <cmath>

#include <foundation/Device.h>
#include <foundation/NSDateFormatter.h>
#include <runtime/MessageSend.h>
#include <runtime/Weak.h>
#include <uikit/UIScreen.h>
#include <uikit/UIVisualEffectView.h>

#include "Host.h"
#include "Wallpaper.h"

namespace {

struct Key {
    const char* number;
    const char* letters;
};
// The order is the layout: viewDidLayoutSubviews fills rows of three from it, so index 10, the
// "0", lands in row 3, column 1, both counted from zero.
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

// The list controller exists from construction, before any view does; its own view is loaded only
// when loadView asks for it.
SBDashBoardViewController::SBDashBoardViewController() : m_list(rt::create<SBDashBoardCombinedListViewController>()) {}

// Subviews stack in the order they are added, so the keypad covers the clock, list and charging
// view. Works on root and the members, since this controller's view is set only by the last
// statement.
void SBDashBoardViewController::loadView()
{
    auto root = rt::create<UIView>();
    const rt::Ref<UIScreen> screen = UIScreen::mainScreen();
    root->setFrame(screen->bounds());
    root->setBackgroundColor(UIColor::colorWithRed(0.11, 0.13, 0.22, 1).get());

    m_wallpaper = rt::create<UIImageView>();
    m_wallpaper->setImage(springboard::Wallpaper::lockScreen(screen->bounds().size, screen->scale()).get());
    root->addSubview(m_wallpaper.get());
    m_time = whiteLabel(84, UIFontWeightLight);
    m_date = whiteLabel(21, UIFontWeightRegular);
    root->addSubview(m_time.get());
    root->addSubview(m_date.get());
    // Needs both labels in place: refreshClock tests only m_time but writes m_date as well.
    refreshClock();

    m_caption = whiteLabel(17, UIFontWeightSemibold);
    m_caption->setText("Locked");
    // Asking for the list's view loads it, and its viewDidLoad hides it, so the list starts out
    // hidden.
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
    m_batteryNub = rt::create<UIView>();
    m_batteryNub->setBackgroundColor(UIColor::colorWithWhite(1, 0.25).get());
    m_batteryNub->layer()->setCornerRadius(2);
    m_batteryNub->setUserInteractionEnabled(false);
    m_chargingLabel = whiteLabel(20, UIFontWeightMedium);
    m_chargingView->addSubview(m_batteryShell.get());
    m_chargingView->addSubview(m_batteryNub.get());
    m_chargingView->addSubview(m_chargingLabel.get());
    root->addSubview(m_chargingView.get());

    m_keypad = rt::create<UIView>();
    m_keypad->setHidden(true);
    // The keypad sits on a dark blur of the lock screen, as the phone's does.
    auto backdrop = rt::create<UIVisualEffectView>();
    backdrop->setEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyleDark).get());
    backdrop->setUserInteractionEnabled(false); // only for the eye: touches reach the keypad as before
    m_keypadBackdrop = backdrop;
    // Added before the keys, so that it lies behind them.
    m_keypad->addSubview(m_keypadBackdrop.get());
    for (const Key& k : kKeys) {
        auto key = rt::create<SBPasscodeNumberPadButton>();
        key->setKey(k.number, k.letters);
        m_keypad->addSubview(key.get());
        m_keys.push_back(key);
    }
    root->addSubview(m_keypad.get());
    root->addSubview(m_caption.get()); // above the keypad, which it names
    setView(root.get());
}

// Does nothing until loadView has made the labels. Text is formatted again only when the minute
// has changed, but the next tick is checked on every call.
void SBDashBoardViewController::refreshClock()
{
    if (!m_time)
        return;
    auto& device = platform::Device::current();
    const double now = device.currentDate();
    // Rounds down even for negative dates: -30 seconds belongs to minute -1, where a plain cast
    // would give 0. A date that is not finite counts as minute 0, as casting it would be
    // undefined.
    const long minute = std::isfinite(now) ? static_cast<long>(std::floor(now / 60)) : 0;
    if (minute != m_clockMinute) {
        m_clockMinute = minute;
        // Twelve-hour regions read the hour without a leading zero and without AM or PM here.
        const bool twelveHour = device.locale.rfind("en_", 0) == 0 && device.locale != "en_GB";
        auto formatter = NSDateFormatter::make();
        formatter->setDateFormat(NSString::make(twelveHour ? "h:mm" : "H:mm").get());
        m_time->setText(formatter->format(now));
        formatter->setDateFormat(NSString::make("EEEE, MMMM d").get());
        m_date->setText(formatter->format(now));
    }
    keepClockTicking();
}

// Keeps at most one tick pending, due when the minute after the one shown begins. A due time of -1
// means no tick: the screen is off or the date is not finite.
void SBDashBoardViewController::keepClockTicking()
{
    auto& loop = platform::RunLoop::main();
    const auto& device = platform::Device::current();
    int64_t due = -1;
    if (!m_screenOff && std::isfinite(device.currentDate())) {
        // Turns a device date into run-loop time by taking off the start date. With a start date
        // of 90 and minute 1 showing, the next minute begins at 120, so the tick is due at 30
        // seconds.
        due = platform::nanos(static_cast<double>(m_clockMinute + 1) * 60 - device.startDate);
        // A date that rounds short of the minute at its first nanosecond turns a moment later.
        if (due <= loop.nowNanos())
            due = loop.nowNanos() + 1000;
    }
    // The right tick is already pending, or none is wanted and none was set. A tick that has fired
    // is no longer pending and must be scheduled again.
    if (due == m_tickDue && (due < 0 || loop.isPending(m_tick)))
        return;
    loop.cancel(m_tick);
    m_tickDue = due;
    if (due < 0)
        return;
    // The weak link lets the controller go while a tick is pending; the tick then does nothing.
    rt::Weak<SBDashBoardViewController> self = this;
    m_tick = loop.scheduleAt(due, [self] {
        if (SBDashBoardViewController* owner = self.get())
            owner->refreshClock();
    });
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
    m_wallpaper->setFrame(CGRectMake(0, 0, w, h));
    m_caption->setFrame(CGRectMake(0, h * 0.06, w, 24));
    m_time->setFrame(CGRectMake(0, h * 0.06 + 28, w, 96));
    m_date->setFrame(CGRectMake(0, h * 0.06 + 120, w, 28));
    const double listRows = static_cast<double>(SBDashBoardCombinedListViewController::maxRows);
    // Room for four rows, each with a gap: 4 * (64 + 8) = 288 points.
    m_list->view()->setFrame(CGRectMake(16, h * 0.3, w - 32, listRows * (SBDashBoardCombinedListViewController::rowHeight + 8)));
    m_chargingView->setFrame(CGRectMake(w / 2 - 80, h * 0.68, 160, 110)); // below the longest list
    m_batteryShell->setFrame(CGRectMake(20, 0, 120, 56));
    // The shell ends at 20 + 120 = 140, so the nub stands 2 points clear of it, centred on its
    // height: 18 + 20 + 18 = 56.
    m_batteryNub->setFrame(CGRectMake(142, 18, 6, 20));
    m_chargingLabel->setFrame(CGRectMake(0, 70, 160, 30));

    m_keypad->setFrame(CGRectMake(0, 0, w, h));
    m_keypadBackdrop->setFrame(CGRectMake(0, 0, w, h));
    const double side = SBPasscodeNumberPadButton::side;
    // Centres three keys and the two gaps between them across the width.
    const double x0 = (w - (3 * side + 2 * kKeyColumnGap)) / 2;
    const double y0 = h * 0.36;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const size_t line = i / 3;
        const double col = static_cast<double>(i % 3), row = static_cast<double>(line);
        m_keys[i]->setFrame(CGRectMake(x0 + col * (side + kKeyColumnGap), y0 + row * (side + kKeyRowGap), side, side));
    }
}

void SBDashBoardViewController::setInScreenOffMode(bool screenOff)
{
    m_screenOff = screenOff;
    if (auto* host = springboard::Host::current())
        host->record().screenOffMode = screenOff;
    // Before the view loads only the flag is kept, and loadView's refresh obeys it. On waking, a
    // stale minute puts the due time in the past, so keepClockTicking moves it to 1000 nanoseconds
    // from now and the clock catches up then.
    if (m_time)
        keepClockTicking();
}

void SBDashBoardViewController::updateChargingContent(bool showBattery)
{
    auto& device = platform::Device::current();
    // Clamped so that the fill stays within the 120-point shell: a level of 0.5 makes it 60 points
    // wide, a negative one empties it.
    const double level = std::clamp(static_cast<double>(device.batteryLevel), 0.0, 1.0);
    m_batteryShell->setHidden(!showBattery);
    m_batteryFill->setFrame(CGRectMake(0, 0, 120 * level, 56));
    // Rounded, not cut off, so a level of 0.289999 reads 29%.
    const long percent = std::lround(level * 100);
    // State 3 reads "Charged" whatever the level and even without the battery picture.
    if (device.batteryState == 3)
        m_chargingLabel->setText("Charged");
    else
        m_chargingLabel->setText(showBattery ? "Charging " + std::to_string(percent) + "%" : "Charging");
}

// Hiding only fades the alpha to 0; setting the view hidden at once would cut the fade short. The
// text is left as it was while it fades. Each call with visible true counts as a show, even if the
// view was already up.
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
    // Loads the view if need be, as the members used below are null until then.
    view();
    m_keypad->setHidden(!visible);
    if (visible) // a keypad coming on screen is laid out afresh
        for (auto& key : m_keys)
            key->setNeedsLayout();
    m_caption->setText(visible ? "Enter Passcode" : "Locked");
    // The passcode screen leaves out the clock, as the phone's does.
    m_time->setHidden(visible);
    m_date->setHidden(visible);
}

// Answers false before the view is loaded, and does not load it.
bool SBDashBoardViewController::isKeypadVisible() const { return m_keypad && !m_keypad->isHidden(); }

Class SBDashBoardViewController::class_()
{
    // Each selector has one colon per parameter, three for the charging transition. Setting the
    // keypad's visibility has no selector here; it is a plain C++ call.
    return rt::ClassBuilder::subclass<SBDashBoardViewController, UIViewController>("SBDashBoardViewController", [](rt::ClassBuilder& b) {
        b.member<&SBDashBoardViewController::viewWillAppear>("viewWillAppear:");
        b.member<&SBDashBoardViewController::setInScreenOffMode>("setInScreenOffMode:");
        b.member<&SBDashBoardViewController::isInScreenOffMode>("isInScreenOffMode");
        b.member<&SBDashBoardViewController::timeLabel>("timeLabel");
        b.member<&SBDashBoardViewController::dateLabel>("dateLabel");
        b.member<&SBDashBoardViewController::transitionChargingViewToVisible>("_transitionChargingViewToVisible:showBattery:animated:");
    });
}
