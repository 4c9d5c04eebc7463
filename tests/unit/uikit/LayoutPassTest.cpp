/*
 * Checks when a layout pass happens and in which order its callbacks run. The logging view and
 * controller append to one shared log, and each test turns the run loop or forces a layout, then
 * compares the log with the expected lines. Two tests also hook methods at run time, with
 * replacements that write to the same log, so the log shows how original and replacement
 * interleave.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <runtime/Hooking.h>
#include <runtime/MessageSend.h>
#include <uikit/UIViewController.h>
#include <uikit/UIWindow.h>

#include "ProcessFixture.h"

namespace {

std::vector<std::string> g_log;

class LoggingView : public UIView {
protected:
    friend struct rt::Factory;
    LoggingView() = default;

public:
    static Class class_() { return rt::ClassBuilder::subclass<LoggingView, UIView>("LoggingView", nullptr); }
    void layoutSubviews() override { g_log.push_back("layoutSubviews"); }
};

class LoggingController : public UIViewController {
protected:
    friend struct rt::Factory;
    LoggingController() = default;

public:
    static Class class_() { return rt::ClassBuilder::subclass<LoggingController, UIViewController>("LoggingController", nullptr); }
    // The temporary reference ends with this statement, so the view lives on only through what
    // setView keeps.
    void loadView() override { setView(rt::create<LoggingView>().get()); }
    void viewWillLayoutSubviews() override { g_log.push_back("viewWillLayoutSubviews"); }
    void viewDidLayoutSubviews() override { g_log.push_back("viewDidLayoutSubviews"); }
};

// Receives the implementation that the hook displaced, which replacedLayout calls. Nothing resets
// it between tests, so a test must install its own hook before a turn can reach the replacement.
void (*g_layoutSlot)(id, SEL) = nullptr;
void replacedLayout(id self, SEL cmd)
{
    // The original runs first, so its line comes before the replacement's. replacedDidLayout does
    // the reverse, and between them the two cover both orders.
    g_layoutSlot(self, cmd);
    g_log.push_back("replaced layoutSubviews");
}
void (*g_didLayoutSlot)(id, SEL) = nullptr;
void replacedDidLayout(id self, SEL cmd)
{
    g_log.push_back("replaced viewDidLayoutSubviews");
    g_didLayoutSlot(self, cmd);
}

class LayoutPass : public ProcessTest {
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        // The log is a global and outlives the fixture, so lines from an earlier test would
        // otherwise still be in it.
        g_log.clear();
        window = rt::create<UIWindow>();
        controller = rt::create<LoggingController>();
        // Asking for the view brings in the LoggingView made by loadView.
        controller->view()->setFrame(CGRectMake(0, 0, 100, 100));
        window->addSubview(controller->view());
    }
    void TearDown() override
    {
        window = nullptr; // before the process ends
        controller = nullptr;
        ProcessTest::TearDown();
    }
    // One turn of the run loop; the windows' layout pass follows it.
    void turn()
    {
        // An empty event due at once gives the loop something to run without moving the virtual
        // clock.
        loop().scheduleAfter(0, [] {});
        runUntil(now());
    }
    rt::Ref<UIWindow> window;
    rt::Ref<LoggingController> controller;
};

TEST_F(LayoutPass, RunsAfterATurnWithTheControllersCallbacksAroundLayoutSubviews)
{
    EXPECT_TRUE(g_log.empty()); // nothing before the loop turns
    turn();
    EXPECT_EQ(g_log, (std::vector<std::string>{"viewWillLayoutSubviews", "layoutSubviews", "viewDidLayoutSubviews"}));
    g_log.clear();
    turn();
    EXPECT_TRUE(g_log.empty()); // nothing changed, no pass
}

TEST_F(LayoutPass, OnlyAChangeOfSizeAsksForAnotherPass)
{
    turn();
    g_log.clear();
    controller->view()->setFrame(CGRectMake(20, 20, 100, 100)); // moved, same size
    turn();
    EXPECT_TRUE(g_log.empty());
    // Only the width changes, from 100 to 120; the single pass that follows logs three lines, one
    // per callback.
    controller->view()->setFrame(CGRectMake(20, 20, 120, 100));
    turn();
    EXPECT_EQ(g_log.size(), 3u);
    g_log.clear();
    controller->view()->setNeedsLayout();
    // Runs the pass at once, with the controller's callbacks included and no turn of the loop.
    controller->view()->layoutIfNeeded();
    EXPECT_EQ(g_log.size(), 3u);
}

TEST_F(LayoutPass, ReplacementsInstalledWithTheHookTakeEffect)
{
    // The view and controller already exist from SetUp, so the replacements have to reach live
    // instances and not just later ones.
    MSHookMessageEx(LoggingView::class_(), sel_registerName("layoutSubviews"), &replacedLayout, &g_layoutSlot);
    MSHookMessageEx(LoggingController::class_(), sel_registerName("viewDidLayoutSubviews"), &replacedDidLayout, &g_didLayoutSlot);
    ASSERT_NE(g_layoutSlot, nullptr);
    ASSERT_NE(g_didLayoutSlot, nullptr);
    turn();
    EXPECT_EQ(g_log, (std::vector<std::string>{"viewWillLayoutSubviews", "layoutSubviews", "replaced layoutSubviews",
                                               "replaced viewDidLayoutSubviews", "viewDidLayoutSubviews"}));
}

TEST_F(LayoutPass, HookOnTheStatusBarWindowRunsInItsLayoutAndTheWindowAsksForItsLevel)
{
    auto statusBar = rt::create<UIStatusBarWindow>();
    MSHookMessageEx(UIStatusBarWindow::class_(), sel_registerName("layoutSubviews"), &replacedLayout, &g_layoutSlot);
    turn();
    // Searched for, not compared whole, because the fixture's own view and controller log their
    // first pass in the same turn.
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "replaced layoutSubviews"), g_log.end());
    EXPECT_DOUBLE_EQ(statusBar->windowLevel(), UIStatusBarWindow::statusBarLevel);
    EXPECT_DOUBLE_EQ(window->windowLevel(), 0); // the hook is on the status bar's class alone
}

} // namespace
