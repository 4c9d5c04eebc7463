#include "SoakInvariants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <contract/DuskwellContract.h>
#include <foundation/Device.h>
#include <foundation/NSCalendar.h>
#include <foundation/NSDate.h>
#include <foundation/NSDateComponents.h>
#include <foundation/NSTimer.h>
#include <runtime/MessageSend.h>
#include <runtime/Runtime.h>
#include <springboard/Host.h>
#include <uikit/UIWindow.h>

#include "NightstandProbe.h"

namespace soak {

namespace {

using Broken = std::optional<std::string>;

std::string number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string nameOf(const NSObject* o) { return o ? class_getName(o->isa()) : "nil"; }

bool inUnitRange(double a) { return a >= 0 && a <= 1; } // false for NaN too

Broken alphasOf(UIView* v, const std::string& path)
{
    const std::string here = path + "/" + nameOf(v);
    if (!inUnitRange(v->alpha()))
        return "alpha " + number(v->alpha()) + " of " + here;
    if (!inUnitRange(v->presentedAlpha()))
        return "presented alpha " + number(v->presentedAlpha()) + " of " + here;
    for (auto& s : v->subviews())
        if (auto broken = alphasOf(s.get(), here))
            return broken;
    return std::nullopt;
}

Broken fadeTimers(const NightstandProbe& probe)
{
    SEL fade = sel_registerName("fadeDisplay");
    std::vector<rt::Ref<NSTimer>> pending;
    for (auto& t : NSTimer::scheduledTimers())
        if (t->selector() == fade)
            pending.push_back(t);
    if (pending.size() > 1)
        return std::to_string(pending.size()) + " fade timers pending";
    if (pending.size() == 1 && pending[0].get() != probe.fadeTimer.get())
        return "a fade timer is pending that is not the controller's fadeTimer (target " + nameOf(pending[0]->target()) + ")";
    return std::nullopt;
}

// The extension's sleep replacement is installed: "enable" was on when the process started.
bool nightstandEnabled(const springboard::Host& host)
{
    auto* list = reinterpret_cast<size_t (*)(DuskwellHookStatus*, size_t)>(host.extensionSymbol("DuskwellHookStatusList"));
    DuskwellHookStatus rows[32];
    const size_t n = list ? std::min<size_t>(list(rows, 32), 32) : 0;
    for (size_t i = 0; i < n; ++i)
        if (std::string_view(rows[i].row) == "G5")
            return rows[i].installed;
    return false;
}

int localHour()
{
    auto date = NSDate::dateWithTimeIntervalSince1970(platform::Device::current().currentDate());
    return static_cast<int>(NSCalendar::currentCalendar()->components(NSCalendarUnitHour, date.get())->hour());
}

// The hour range as the extension's settings hold it: off, or open at this hour. The range
// excludes its ends and may wrap past midnight; equal ends make it never open.
bool insideHourRange(const springboard::Host& host)
{
    auto* read = reinterpret_cast<void (*)(DuskwellSettingsView*)>(host.extensionSymbol("DuskwellReadSettings"));
    if (!read)
        return false;
    DuskwellSettingsView s{};
    read(&s);
    if (!s.enableRange)
        return true;
    const int h = localHour();
    if (s.startHour < s.endHour)
        return h > s.startHour && h < s.endHour;
    if (s.startHour > s.endHour)
        return h > s.startHour || h < s.endHour;
    return false;
}

bool anyViewAnimating()
{
    std::vector<UIView*> stack;
    for (auto& w : UIWindow::windowsByLevel())
        stack.push_back(w.get());
    while (!stack.empty()) {
        UIView* v = stack.back();
        stack.pop_back();
        if (v->isAnimating())
            return true;
        for (auto& s : v->subviews())
            stack.push_back(s.get());
    }
    return false;
}

// How much of a view shows over `layer`: the product of the presented alphas from the view up
// to the layer (not included), or zero when one of them is hidden.
double shownOver(const UIView* v, const UIView* layer)
{
    double shown = 1;
    for (; v && v != layer; v = v->superview())
        shown = v->isHidden() ? 0 : shown * v->presentedAlpha();
    return shown;
}

// The nightstand's black covers the whole screen and shows nothing over it.
bool nightstandIsDark(const NightstandProbe& probe, const springboard::HostState& state)
{
    UIWindow* window = state.statusBarWindow.get();
    if (!probe.view || !window || window->isHidden() || probe.view->isHidden() || probe.view->superview() != window ||
        probe.view->presentedAlpha() != 1)
        return false;
    for (auto& part : probe.face)
        if (shownOver(part.view.get(), probe.view.get()) != 0)
            return false;
    return true;
}

// The display must not be left lit on power when the nightstand would take it. "Idle" is
// narrow on purpose, so that a failure is always a display nobody will put out:
//   - the soak's last event is at least kQuietSeconds ago: the idle timer has asked for
//     sleep (kAutoLockSeconds after the event), the face that brings up has had its ten
//     seconds and its 0.4 s fade, and a margin has passed; before that a lit display is
//     simply one that was just used;
//   - no presentation is under way and no quick reply is open: a notification's quick look
//     ends with its return step four seconds after it came (well inside the quiet time, so a
//     card still showing after it is a card left lit), but a quick reply stays up for as
//     long as the reader wants;
//   - no charging animation and no view animation is running: the display is changing, not
//     left.
// "Lit" is the host's display on and not covered by the nightstand's black (an asleep layer
// at full alpha with every part of its face at zero).
Broken litWhileIdle(const springboard::Host& host, const NightstandProbe& probe, double quietSeconds, SoakInvariants::Coverage& seen)
{
    const auto& state = host.state();
    const int battery = platform::Device::current().batteryState;
    const bool onPower = battery == 2 || battery == 3;
    if (quietSeconds < kQuietSeconds || !onPower || !state.displayOn || !host.isSpringBoard())
        return std::nullopt;
    if (probe.quickReply || probe.animating || anyViewAnimating())
        return std::nullopt;
    if (!nightstandEnabled(host) || !insideHourRange(host))
        return std::nullopt;
    ++seen.idleLooks;
    if (nightstandIsDark(probe, state)) {
        ++seen.darkWhenIdle;
        return std::nullopt;
    }
    std::string showing;
    for (auto& part : probe.face)
        if (const double shown = shownOver(part.view.get(), probe.view.get()); shown != 0)
            showing += std::string(", ") + part.name + " showing at " + number(shown);
    return "the display is lit and idle on power (" + number(quietSeconds) + " s after the last event; screen " + state.screen +
           (probe.exists ? std::string(", nightstand ") + (probe.asleep ? "asleep" : "awake") + (probe.displayOff ? ", faded" : "") +
                               (probe.fadeTimer && probe.fadeTimer->isValid() ? ", fade pending" : "") + ", layer alpha " +
                               number(probe.view ? probe.view->presentedAlpha() : -1) + showing
                         : std::string(", no nightstand")) +
           ")";
}

} // namespace

std::optional<std::string> SoakInvariants::check(double quietSeconds)
{
    auto* host = springboard::Host::current();
    if (!host)
        return "the host is not running";
    const NightstandProbe probe = NightstandProbe::read();
    const auto& state = host->state();
    ++m_coverage.checks;
    m_coverage.asleep += probe.asleep;
    m_coverage.fadePending += probe.fadeTimer && probe.fadeTimer->isValid();
    m_coverage.quickReply += probe.quickReply;
    m_coverage.presenting += probe.view && probe.quickLook && probe.view->presentedAlpha() > 0 && probe.quickLook->presentedAlpha() > 0;

    if (probe.exists) {
        UIWindow* statusBar = state.statusBarWindow.get();
        if (!statusBar)
            return "the nightstand exists without a status-bar window";
        if (statusBar->windowLevel() != duskwell::kNightstandWindowLevel)
            return "the status-bar window is at level " + number(statusBar->windowLevel());
    }
    for (auto& w : UIWindow::windowsByLevel())
        if (auto broken = alphasOf(w.get(), ""))
            return broken;
    if (auto broken = fadeTimers(probe))
        return broken;
    // Asleep turns false only when the layer has finished lowering, so while it lowers (its
    // alpha animating) an asleep layer already has its model alpha at 0; once nothing moves,
    // asleep must mean covered.
    if (probe.asleep && (!probe.view || (probe.view->alpha() != 1 && !probe.view->isAnimating())))
        return "the nightstand is asleep with its layer at alpha " + number(probe.view ? probe.view->alpha() : -1);
    return litWhileIdle(*host, probe, quietSeconds, m_coverage);
}

} // namespace soak
