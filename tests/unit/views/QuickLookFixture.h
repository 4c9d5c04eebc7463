#pragma once
// A nightstand layer as the nightstand controller sets it up: a window over the 375 x 812
// screen, the layer covering it (invisible, alpha 0), and the quick look's view on it at
// (W/6, H/4, W - W/3, H/2), which makes the quick look's own size 250 x 406. The host's icon
// controller, actions and application are stand-ins a test installs as it needs them; a
// drag is a finger on the screen, moved through the dispatcher like any other touch.
#include <vector>

#include <runtime/MessageSend.h>
#include <uikit/TouchDispatcher.h>
#include <uikit/UIWindow.h>
#include <views/DuskwellNotificationViewController.h>

#include "FakeHost.h"
#include "ViewsFixture.h"

namespace views_test {

inline constexpr double kW = 250, kH = 406;
inline const CGRect kPreviewIcon = CGRectMake(kW / 4, 0, kW / 2, kH / 2);
inline const CGRect kQuickReplyIcon = CGRectMake(kW / 16, kW / 16, kW / 6.5, kW / 6.5);

// How a drag ends: the finger lifted, the touch cancelled by the system, or still down.
enum class End { Release, Cancel, Hold };

class QuickLookTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        FakeHost::current() = &host;
        window = rt::create<UIWindow>();
        window->makeKeyAndVisible();
        layer = rt::create<UIView>();
        layer->setFrame(window->bounds());
        layer->setAlpha(0);
        window->addSubview(layer.get());
        quick = makeQuickLook();
        window->layoutIfNeeded();
    }
    void releaseObjects() override
    {
        quick = nullptr;
        layer = nullptr;
        window = nullptr;
        host = FakeHost();
        FakeHost::current() = nullptr;
    }

    rt::Ref<DuskwellNotificationViewController> makeQuickLook()
    {
        auto q = rt::create<DuskwellNotificationViewController>();
        q->view()->setFrame(CGRectMake(375.0 / 6, 812.0 / 4, 375 - 375.0 / 3, 812.0 / 2));
        layer->addSubview(q->view());
        return q;
    }

    void installIcons() { host.iconController = Id::adopt(class_createInstance(FakeIconController::class_())); }

    void present(DuskwellNotificationViewController* q, const char* app, const char* title, const char* subtitle, const char* description)
    {
        rt::send<void>(q, DW_SEL("presentNotificationWithApp:title:subtitle:description:"), NSString::make(app), NSString::make(title),
                       NSString::make(subtitle), NSString::make(description));
    }
    void present(const char* app = "com.example.mail") { present(quick.get(), app, "Lunch", "Mail", "See you at noon."); }
    // Presents, then lets the entry animation end so the view takes touches.
    void presentAndSettle()
    {
        present();
        runUntil(now() + 0.5);
    }

    // A finger down in the middle of the quick look, moved by each vertical offset in turn
    // (the first move, beyond the pan's 10-point slop, only begins the gesture).
    static void drag(const std::vector<double>& offsets, End end)
    {
        const CGPoint start = CGPointMake(187.5, 450);
        auto& touch = TouchDispatcher::current();
        touch.down(start);
        double last = 0;
        for (double dy : offsets) {
            touch.move(CGPointMake(start.x, start.y + dy));
            last = dy;
        }
        if (end == End::Release)
            touch.up(CGPointMake(start.x, start.y + last));
        else if (end == End::Cancel)
            touch.cancel();
    }
    static void tap(CGPoint p)
    {
        TouchDispatcher::current().down(p);
        TouchDispatcher::current().up(p);
    }
    void layOutAgain(DuskwellNotificationViewController* q)
    {
        q->view()->setNeedsLayout();
        q->view()->layoutIfNeeded();
    }

    FakeHost host;
    rt::Ref<UIWindow> window;
    rt::Ref<UIView> layer;
    rt::Ref<DuskwellNotificationViewController> quick;
};

} // namespace views_test
