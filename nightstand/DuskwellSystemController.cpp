/*
 * Builds the nightstand layer in init and describes the controller's class to the run-time in
 * class_. init stacks the child views from back to front, leaves the root transparent, and applies
 * the settings for colours and the charging animation as they stand at that moment. After that,
 * control arrives by selector name: a tap on the full-screen surface sends tapDisplay, and a
 * status change sends updateStatusForCharging. Both names must therefore stay in step with the
 * table in class_.
 */
#include "DuskwellSystemController.h"

#include <colorpicker/LCPParseColorString.h>
#include <foundation/NSNotificationCenter.h>
#include <runtime/MessageSend.h>
#include <uikit/UIGestureRecognizer.h>
#include <uikit/UIScreen.h>
#include <views/DuskwellAnimatedGlyphView.h>
#include <views/DuskwellChargingViewController.h>
#include <views/DuskwellIndicatorViewController.h>
#include <views/DuskwellNotificationViewController.h>
#include <views/DuskwellTimeDisplayViewController.h>

#include <host/DuskwellSettings.h>

namespace {
rt::Weak<DuskwellSystemController> g_sharedInstance;
} // namespace

DuskwellSystemController::DuskwellSystemController() = default;
DuskwellSystemController::~DuskwellSystemController() = default;

DuskwellSystemController* DuskwellSystemController::sharedInstance() { return g_sharedInstance.get(); }

Id DuskwellSystemController::init()
{
    UIViewController::init();
    // Set before the child views are made, so sharedInstance() already answers this controller
    // while they are being built.
    g_sharedInstance = this;

    duskwell::loadControllerPreferences();
    const auto& settings = duskwell::duskwellSettings;

    CGRect screen = UIScreen::mainScreen()->bounds();
    double W = screen.size.width, H = screen.size.height, X = screen.origin.x, Y = screen.origin.y;

    m_timeDisplay = rt::create<DuskwellTimeDisplayViewController>();
    m_timeDisplay->view()->setFrame(CGRectMake(W / 4, H / 3, W / 2, H / 8));
    view()->addSubview(m_timeDisplay->view());

    // The ring sits just above the clock, inside its right edge. With W = 400 the clock spans 100
    // to 300 and the ring 275 to 295, and the ring's bottom meets the clock's top at H / 3.
    m_chargingView = rt::create<DuskwellChargingViewController>();
    m_chargingView->view()->setFrame(CGRectMake(W - W / 4 - 25, H / 3 - 20, 20, 20));
    view()->addSubview(m_chargingView->view());

    m_indicatorView = rt::create<DuskwellIndicatorViewController>();
    // Half the dot's width is taken off to centre it: W = 300 gives 147 to 153.
    // reloadCurrentNotifications() sets this frame again, so a change here must be made there too.
    m_indicatorView->view()->setFrame(CGRectMake(W / 2 - 3, H / 3 - 25, 6, 6));
    view()->addSubview(m_indicatorView->view());

    m_notificationView = rt::create<DuskwellNotificationViewController>();
    m_notificationView->view()->setFrame(CGRectMake(W / 6, H / 4, W - W / 3, H / 2));

    m_animatedGlyphView = rt::create<DuskwellAnimatedGlyphView>();
    // The same frame as the clock, so the charging glyph appears in the clock's place; the two are
    // meant to be told apart by alpha, not position.
    m_animatedGlyphView->setFrame(CGRectMake(W / 4, H / 3, W / 2, H / 8));
    view()->addSubview(m_animatedGlyphView.get());

    view()->setBackgroundColor(UIColor::colorWithWhite(0, 1).get());

    // The tap surface covers the views added so far and takes their touches. It is clear but keeps
    // alpha 1, because UIKit delivers no touches to a view whose alpha is close to 0.
    m_wakeGesture = rt::create<UIView>();
    m_wakeGesture->setFrame(CGRectMake(X, Y, W, H));
    m_wakeGesture->setAlpha(1);
    m_wakeGesture->setBackgroundColor(UIColor::clearColor().get());
    auto tap = rt::create<UITapGestureRecognizer>();
    tap->addTarget(this, DW_SEL("tapDisplay"));
    tap->setNumberOfTapsRequired(1);
    m_wakeGesture->addGestureRecognizer(tap.get());
    view()->addSubview(m_wakeGesture.get());

    view()->setAlpha(0);
    // Added after the tap surface so that it lies above it; in the other order, touches meant for
    // the notification would land on the tap surface.
    view()->addSubview(m_notificationView->view());

    if (settings.chargingAnimation)
        NSNotificationCenter::defaultCenter()->addObserver(this, DW_SEL("updateStatusForCharging"), "SBUIACStatusChangedNotification", nullptr);

    // An unset colour leaves the view's own colour alone, while one that is set but unreadable
    // becomes red.
    if (settings.nightstandColour) {
        auto colour = LCPParseColorString(*settings.nightstandColour, "#ff0000");
        m_timeDisplay->setTextColour(colour.get());
        m_chargingView->setGlyphTintColour(colour.get());
    }
    if (settings.animationColour) {
        auto colour = LCPParseColorString(*settings.animationColour, "#ff0000");
        m_animatedGlyphView->setGlyphTintColour(colour.get());
    }
    m_asleep = false;
    return Id(this);
}

Class DuskwellSystemController::class_()
{
    using C = DuskwellSystemController;
    // Target-action and the notification centre look methods up by these names, so a member
    // missing here cannot be reached by selector even though C++ calls to it still compile. The
    // presentation selector needs one colon for each of its six arguments.
    return rt::ClassBuilder::subclass<C, UIViewController>("DuskwellSystemController", [](rt::ClassBuilder& b) {
        b.classMethod("sharedInstance", +[](id, SEL) { return Id(C::sharedInstance()); });
        b.member<&C::notificationIdentifiers>("notificationIdentifiers");
        b.member<&C::sleepDisplay>("sleepDisplay");
        b.member<&C::awakeDisplay>("awakeDisplay");
        b.member<&C::fadeDisplay>("fadeDisplay");
        b.member<&C::unhideUI>("unhideUI");
        b.member<&C::tapDisplay>("tapDisplay");
        b.member<&C::isAsleep>("isAsleep");
        b.member<&C::isAsleep>("asleep");
        b.member<&C::isScreenOn>("isScreenOn");
        b.member<&C::updateStatusForCharging>("updateStatusForCharging");
        b.member<&C::allowNotificationView>("allowNotificationView");
        b.member<&C::presentNotificationWithApp>("presentNotificationWithApp:title:subtitle:description:action:dismiss:");
        b.member<&C::updateStatusIcons>("updateStatusIcons");
        b.member<&C::reloadCurrentNotifications>("reloadCurrentNotifications");
        b.member<&C::timeDisplay>("timeDisplay");
        b.member<&C::chargingView>("chargingView");
        b.member<&C::indicatorView>("indicatorView");
        b.member<&C::notificationView>("notificationView");
        b.member<&C::animatedGlyphView>("animatedGlyphView");
        b.member<&C::wakeGesture>("wakeGesture");
        b.member<&C::fadeTimer>("fadeTimer");
        b.member<&C::displayOff>("displayOff");
        b.member<&C::isAnimating>("isAnimating");
        b.member<&C::notificationList>("notificationList");
    });
}

// The controller's class joins the run-time when the library loads, so the host's layout pass
// and every replacement find it by name.
__attribute__((constructor(103))) static void duskwellRegisterControllerClass() { DuskwellSystemController::class_(); }
