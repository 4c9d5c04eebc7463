// The quick look's two buttons: what each performs, through which runner and from which
// origin, in what order, and what happens to the quick look and the layer; with nothing to
// act on they still do the rest.
#include "QuickLookFixture.h"

namespace {

using namespace views_test;

// Taps or calls the quick look's two button handlers and checks the outcome through the fake host,
// which records in one log what was performed, woken or revoked and keeps the details of each
// execution. The fixture supplies an open action, a close action, a system controller and an
// application. showQuickReply presents and drags until the buttons can take touches, and the test
// then acts and compares the log. Comparing the whole log checks the order and also that nothing
// else ran.
const CGPoint kOpenButton = CGPointMake(187.5, 414);   // in the action button's screen area
const CGPoint kDismissButton = CGPointMake(187.5, 482); // in the cancel button's

class QuickLookActions : public QuickLookTest {
protected:
    void SetUp() override
    {
        QuickLookTest::SetUp();
        openAction = FakeAction::make("default");
        closeAction = FakeAction::make("close");
        host.systemController = Id::adopt(class_createInstance(FakeSystemController::class_()));
        auto app = rt::make<FakeApplication>();
        UIApplication::setSharedApplication(app.get());
    }
    void releaseObjects() override
    {
        openAction = nullptr;
        closeAction = nullptr;
        QuickLookTest::releaseObjects();
    }
    // A presentation with both actions, dragged all the way to the quick reply.
    void showQuickReply()
    {
        rt::send<void>(quick.get(), DW_SEL("setNotificationAction:"), openAction.get());
        rt::send<void>(quick.get(), DW_SEL("setCloseAction:"), closeAction.get());
        presentAndSettle();
        drag({-15, -200}, End::Release);
        // The release starts a 0.2 s animation; waiting 0.3 s lets it finish, so the taps that
        // follow meet settled buttons.
        runUntil(now() + 0.3);
        ASSERT_TRUE(quick->isShowingQuickReply());
    }
    void expectPerformed(size_t i, FakeAction* action)
    {
        // A fatal assertion returns from this helper before the index is used, but the calling
        // test carries on.
        ASSERT_LT(i, host.executions.size());
        const Execution& e = host.executions[i];
        EXPECT_EQ(e.action, action);
        EXPECT_EQ(e.origin, quick.get());
        EXPECT_EQ(e.parameters, nullptr);
        EXPECT_EQ(e.completion, nullptr);
    }

    rt::Ref<FakeAction> openAction;
    rt::Ref<FakeAction> closeAction;
};

TEST_F(QuickLookActions, OpenApplicationPerformsTheDefaultActionThenWakesTheNightstand)
{
    showQuickReply();
    // Taken before the tap, to show afterwards that opening the application does not move the
    // icon.
    const CGRect icon = quick->appIconView()->frame();
    tap(kOpenButton);

    EXPECT_EQ(host.log, (std::vector<std::string>{"execute default", "awake"}));
    expectPerformed(0, openAction.get());
    EXPECT_FALSE(quick->isShowingQuickReply());
    // The quick look itself is left as it was, to fade with the layer.
    EXPECT_EQ(quick->view()->alpha(), 1);
    EXPECT_EQ(quick->appIconView()->frame(), icon);
    EXPECT_TRUE(quick->quickLook());
    EXPECT_EQ(layer->alpha(), 1);
}

TEST_F(QuickLookActions, DismissHidesTheQuickLookAtOnceLocksAndPerformsTheCloseAction)
{
    showQuickReply();
    tap(kDismissButton);

    EXPECT_EQ(host.log, (std::vector<std::string>{"revoke immediately", "execute close"}));
    expectPerformed(0, closeAction.get());
    EXPECT_FALSE(quick->isShowingQuickReply());
    EXPECT_EQ(quick->view()->alpha(), 0);
    // No time has run since the tap, so a presented alpha of 0 means the view vanished without a
    // fade.
    EXPECT_EQ(quick->view()->presentedAlpha(), 0);
    EXPECT_EQ(host.awakenings, 0);
    EXPECT_EQ(layer->alpha(), 1); // the layer stays black
    EXPECT_TRUE(quick->quickLook());
}

TEST_F(QuickLookActions, DismissDuringTheEntryCutsItShort)
{
    present();
    runUntil(0.1);
    // Sent straight to the handler, since the view is still animating and a touch might not reach
    // the button.
    rt::send<void>(quick.get(), DW_SEL("cancelButtonTapped:"), static_cast<id>(nullptr));
    EXPECT_EQ(quick->view()->presentedAlpha(), 0);
    // The entry lasts 0.4 s, so at 0.3 s it would still be under way and partly visible had the
    // dismissal not ended it.
    runUntil(0.3);
    EXPECT_EQ(quick->view()->presentedAlpha(), 0);
}

TEST_F(QuickLookActions, ButtonsActWhilePartlyShownAndNotOnceInvisible)
{
    presentAndSettle();
    rt::send<void>(quick.get(), DW_SEL("setNotificationAction:"), openAction.get());
    const SEL progress = DW_SEL("progressTransitionBetweenQuickReplyWithProgressViaLongAssMethodNameOhAndTheProgressIs:");

    // Progress becomes the buttons' alpha. Hit testing passes over views with an alpha below 0.01,
    // so at 0.005 the tap finds no button, while at 0.05 it does.
    rt::send<void>(quick.get(), progress, 0.005);
    runUntil(now() + 0.3);
    tap(kOpenButton);
    EXPECT_TRUE(host.log.empty());

    rt::send<void>(quick.get(), progress, 0.05);
    runUntil(now() + 0.3);
    ASSERT_EQ(quick->actionButton()->alpha(), 0.05);
    tap(kOpenButton);
    EXPECT_EQ(host.log, (std::vector<std::string>{"execute default", "awake"}));
}

TEST_F(QuickLookActions, WithNothingToActOnTheButtonsStillDoTheRest)
{
    host.systemController = nullptr;
    UIApplication::setSharedApplication(nullptr);
    presentAndSettle();
    for (const char* handler : {"actionButtonTapped:", "cancelButtonTapped:"}) {
        SCOPED_TRACE(handler);
        // Each handler clears the flag, so it is set again before each call to make the check mean
        // something.
        quick->setIsShowingQuickReply(true);
        rt::send<void>(quick.get(), sel_registerName(handler), static_cast<id>(quick->actionButton()));
        EXPECT_FALSE(quick->isShowingQuickReply());
    }
    // This comes from the cancel handler, which runs second; the open handler leaves the view's
    // alpha alone.
    EXPECT_EQ(quick->view()->alpha(), 0);
    EXPECT_TRUE(host.log.empty());
}

} // namespace
