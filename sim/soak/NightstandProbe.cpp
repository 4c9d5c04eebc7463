/*
 * Takes a snapshot of the nightstand by messaging its shared controller by name, then puts it into
 * words. read() stops early, with exists false, when the class or the instance is missing. The
 * flags are copies from the moment of reading, but the views and the timer are live objects, so
 * summary() reports their alphas and validity as they are when it is called.
 */
#include "NightstandProbe.h"

#include <cmath>

#include <runtime/MessageSend.h>
#include <runtime/Runtime.h>
#include <uikit/UIViewController.h>

namespace soak {

namespace {

// A nil object gives an empty result, so calls can be chained without checks. The getter must
// really return an object, as the message is sent with that return type.
Id get(const Id& object, const char* getter) { return object ? rt::send<Id>(object.get(), sel_registerName(getter)) : Id(); }
bool flag(const Id& object, const char* getter) { return object && rt::send<bool>(object.get(), sel_registerName(getter)); }

rt::Ref<UIView> viewOf(const Id& controller)
{
    // Nil, or an object that is not a view controller, ends as an empty reference.
    auto* vc = dynamic_cast<UIViewController*>(controller.get());
    return rt::Ref<UIView>(vc ? vc->view() : nullptr);
}

} // namespace

NightstandProbe NightstandProbe::read()
{
    NightstandProbe p;
    Class cls = objc_getClass("DuskwellSystemController");
    p.controller = cls ? rt::send<Id>(cls, DW_SEL("sharedInstance")) : Id();
    if (!p.controller)
        return p;
    p.exists = true;
    p.view = viewOf(p.controller);
    p.asleep = flag(p.controller, "isAsleep");
    p.displayOff = flag(p.controller, "displayOff");
    p.animating = flag(p.controller, "isAnimating");
    p.fadeTimer = rt::ref_cast<NSTimer>(get(p.controller, "fadeTimer"));
    const Id notifications = get(p.controller, "notificationView");
    p.quickReply = flag(notifications, "isShowingQuickReply");
    p.quickLook = viewOf(notifications);
    // Parts without a view are left out, so code walking face can use each view unchecked.
    for (const char* part : {"timeDisplay", "chargingView", "indicatorView"})
        if (auto v = viewOf(get(p.controller, part)))
            p.face.push_back({part, v});
    if (p.quickLook)
        p.face.push_back({"notificationView", p.quickLook});
    if (auto glyph = rt::ref_cast<UIView>(get(p.controller, "animatedGlyphView")))
        p.face.push_back({"animatedGlyphView", glyph});
    return p;
}

std::string NightstandProbe::summary() const
{
    if (!exists)
        return "no nightstand";
    // Rounds to whole percents: a part at 0.004 counts as showing below, yet prints as 0%.
    auto percent = [](double a) { return std::to_string(static_cast<int>(std::lround(a * 100))); };
    std::string s = std::string(asleep ? "asleep" : "awake") + (displayOff ? ", faded" : "") + (animating ? ", charging animation" : "") +
                    (quickReply ? ", quick reply" : "") + (fadeTimer && fadeTimer->isValid() ? ", fade pending" : "") + "; layer " +
                    (view ? percent(view->presentedAlpha()) : "-") + "%";
    for (const Part& part : face)
        if (part.view->presentedAlpha() != 0)
            s += std::string(", ") + part.name + " " + percent(part.view->presentedAlpha()) + "%";
    return s;
}

} // namespace soak
