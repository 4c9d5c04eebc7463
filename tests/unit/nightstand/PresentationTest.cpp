// The controller's presentation as the run-time reaches it: absent texts, identifiers and
// actions arrive as nil, as they do from a host whose request lacks them, and the quick look
// still takes over the layer.
#include <runtime/MessageSend.h>
#include <uikit/UIWindow.h>
#include <views/DuskwellAnimatedGlyphView.h>
#include <views/DuskwellNotificationViewController.h>
#include <views/DuskwellTimeDisplayViewController.h>

#include <nightstand/DuskwellSystemController.h>

#include "tests/unit/views/ViewsFixture.h"

namespace {

class PresentationTest : public views_test::ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        window = rt::create<UIWindow>();
        controller = rt::create<DuskwellSystemController>();
        window->addSubview(controller->view());
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    void releaseObjects() override
    {
        controller = nullptr;
        window = nullptr;
    }

    rt::Ref<UIWindow> window;
    rt::Ref<DuskwellSystemController> controller;
};

TEST_F(PresentationTest, AbsentIdentifierTextsAndActionsStillPresent)
{
    id none = nullptr;
    rt::send<void>(controller.get(), DW_SEL("presentNotificationWithApp:title:subtitle:description:action:dismiss:"), none, none, none,
                   none, none, none);

    // The layer opens to touches with the quick look in front; the face and glyph give way.
    EXPECT_TRUE(controller->view()->isUserInteractionEnabled());
    EXPECT_TRUE(controller->notificationView()->view()->isUserInteractionEnabled());
    EXPECT_EQ(controller->view()->subviews().back().get(), controller->notificationView()->view());
    EXPECT_EQ(controller->timeDisplay()->view()->alpha(), 0);
    runUntil(0.5);
    EXPECT_DOUBLE_EQ(controller->notificationView()->view()->presentedAlpha(), 1);
}

} // namespace
