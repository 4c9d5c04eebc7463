/*
 * Turns each soak event into calls on the host, touches or a preference write. perform() sends
 * preference changes down a path that can report failure and the rest through act(). The touch
 * events all end in tap() or drag(), which end run loop turns between phases, and drag() also lets
 * time pass through m_runUntil. Resprings and preference changes share restart().
 */
#include "SoakDriver.h"

#include "NightstandProbe.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <contract/DuskwellContract.h>
#include <foundation/DarwinNotifyCenter.h>
#include <foundation/Device.h>
#include <foundation/PropertyListFile.h>
#include <foundation/RunLoop.h>
#include <run/PreferenceValues.h>
#include <springboard/Host.h>
#include <uikit/TouchDispatcher.h>
#include <uikit/UIScreen.h>
#include <uikit/UIWindow.h>

namespace soak {

namespace {

springboard::Host& host()
{
    auto* h = springboard::Host::current();
    if (!h)
        throw std::logic_error("the host is not running"); // events come only between boot and end
    return *h;
}

void endTurn() { platform::RunLoop::main().endTurn(); }

void setBattery(int state, float level) { host().setBattery(state, level); }

// Posts through the notification centre rather than the host, so it ends the turn itself.
void postDarwin(const char* name)
{
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(), name, nullptr, nullptr, true);
    endTurn();
}

// Adds a parent before its subviews and skips the whole subtree of a view that takes no touches.
// The pointers own nothing, so they must be used before a turn runs that could change the
// hierarchy.
void collectTouchable(UIView* v, std::vector<UIView*>& out)
{
    if (!v->takesTouches())
        return;
    out.push_back(v);
    for (auto& s : v->subviews())
        collectTouchable(s.get(), out);
}

} // namespace

platform::Status SoakDriver::perform(const SoakEvent& e)
{
    if (e.kind == SoakEvent::Kind::Preference)
        return changePreference(e);
    act(e);
    return {};
}

void SoakDriver::act(const SoakEvent& e)
{
    auto& device = platform::Device::current();
    using Kind = SoakEvent::Kind;
    // Plug, Unplug and Full send battery states 2, 1 and 3; the soak's idle check counts 2 and 3
    // as on power. Plugging keeps the current level, and a level change keeps the current state.
    switch (e.kind) {
    case Kind::Plug: return setBattery(2, device.batteryLevel);
    case Kind::Unplug: return setBattery(1, device.batteryLevel);
    case Kind::Full: return setBattery(3, 1.0f);
    case Kind::Level: return setBattery(device.batteryState, static_cast<float>(e.level));
    case Kind::Sleep: return host().requestSleep(e.sleepSource);
    case Kind::LockButton: return host().pressLock();
    case Kind::HomeButton: return host().pressHome();
    case Kind::Alert: return host().showAlert(e.text);
    case Kind::DismissAlert: return host().dismissAlert();
    case Kind::Unlock: return host().unlock();
    case Kind::Lock: return host().lock();
    case Kind::Keypad: return host().showKeypad();
    case Kind::WindowLevel: return host().requestWindowLevel(e.level);
    case Kind::Respring: return restart(e.restart);
    case Kind::Tap: return tap(e.x, e.y);
    case Kind::TapView: return tapTouchableView(e.fraction);
    case Kind::Drag: return drag(e.x, e.y, e);
    case Kind::SwipeCard: return swipeCard(e);
    case Kind::Notify: host().insertNotification(e.notification); return;
    case Kind::Withdraw: host().withdrawNotification(e.text); return; // one already gone is no fault
    // perform() has already taken this kind; the case keeps the switch complete.
    case Kind::Preference: return;
    }
}

void SoakDriver::tap(double x, double y)
{
    auto& touches = TouchDispatcher::current();
    touches.down({x, y});
    // Ends the turn with the finger still down, so the press is handled before the lift.
    endTurn();
    touches.up({x, y});
    endTurn();
}

// A tap on the middle of one of the views that would take a touch now, in every visible
// window, so that small targets (buttons, the notification card) are hit as often as the
// large ones.
void SoakDriver::tapTouchableView(double fraction)
{
    std::vector<UIView*> views;
    for (auto& w : UIWindow::windowsByLevel())
        if (!w->isHidden())
            collectTouchable(w.get(), views);
    if (views.empty())
        return;
    // With seven views a fraction of 0.5 picks index 3. The minimum matters at a fraction of 1,
    // which would otherwise point one past the end.
    UIView* v = views[std::min(views.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(views.size())))];
    const CGRect b = v->bounds();
    // The bounds' origin need not be zero, so it is added in. The tap then goes by position, and a
    // view lying on top at that point may receive it instead.
    const CGPoint middle = v->convertPointToView({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}, nullptr);
    tap(middle.x, middle.y);
}

// Moves the finger in display-refresh steps, so recognisers see a drag as a finger makes it.
void SoakDriver::drag(double x, double y, const SoakEvent& e)
{
    auto& touches = TouchDispatcher::current();
    const double start = platform::RunLoop::main().now();
    touches.down({x, y});
    endTurn();
    // A drag of 0.51 s gives 30.6, rounded up to 31 steps. At least one step is made, which also
    // keeps a zero duration from dividing by zero below.
    const int steps = std::max(1, static_cast<int>(std::ceil(e.duration * 60)));
    for (int k = 1; k <= steps; ++k) {
        // Each time is counted from the start rather than from the step before, so late turns and
        // rounding do not add up: step 15 of 30 in a 0.5 s drag falls at 0.25 s.
        m_runUntil(start + e.duration * k / steps);
        const double f = static_cast<double>(k) / steps;
        // The dispatcher is looked up again after each wait, because m_runUntil may relaunch and
        // the one that got the touch down may no longer be current.
        TouchDispatcher::current().move({x + e.dx * f, y + e.dy * f});
        endTurn();
    }
    if (e.release)
        TouchDispatcher::current().up({x + e.dx, y + e.dy});
    else
        TouchDispatcher::current().cancel();
    endTurn();
}

// A drag from the middle of the quick look's card, if one is on screen; else from the middle
// of the screen.
void SoakDriver::swipeCard(const SoakEvent& e)
{
    // Stays in scope until the drag is over, and so keeps the card alive meanwhile.
    const NightstandProbe probe = NightstandProbe::read();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    CGPoint from{screen.size.width / 2, screen.size.height / 2};
    // The card must be in a window and the layer above zero alpha; without both, its position says
    // nothing about what a finger could reach.
    if (UIView* card = probe.quickLook.get(); card && card->window() && probe.view && probe.view->presentedAlpha() > 0) {
        const CGRect b = card->bounds();
        from = card->convertPointToView({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}, nullptr);
    }
    drag(from.x, from.y, e);
}

platform::Status SoakDriver::changePreference(const SoakEvent& e)
{
    // The file is written first, so that whatever the restart sets off finds the new value. A
    // failed write returns here and no restart is asked for.
    DW_TRY(sim::writePreferenceFile(
        [&] { return platform::PropertyListFile::setValue(duskwell::kPreferenceFilePath, e.key, e.value); }));
    restart(e.restart);
    return {};
}

void SoakDriver::restart(SoakEvent::Restart how)
{
    switch (how) {
    case SoakEvent::Restart::Reload: return postDarwin(duskwell::kReloadNotification);
    case SoakEvent::Restart::RespringByName: return postDarwin(duskwell::kRespringNotification);
    case SoakEvent::Restart::RespringByHost: return host().requestRelaunch();
    case SoakEvent::Restart::None: return;
    }
}

} // namespace soak
