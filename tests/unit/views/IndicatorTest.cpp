// The notification dot: a red circle filling its view, shown exactly when the nightstand
// controller's pending list, as read at the last updateIndicator, holds something.
#include <runtime/MessageSend.h>
#include <views/DuskwellIndicatorViewController.h>

#include "FakeHost.h"
#include "ViewsFixture.h"

namespace {

using namespace views_test;

// Runs a real indicator controller against a fake host held in the fixture. A test puts a system
// controller and a pending list into the host, sends updateIndicator by selector, then reads the
// dot's hidden flag and the list the controller kept. The host is made current before the
// indicator is created, and on release the indicator goes first, so it does not outlive the data
// it reads. A change to the host has no effect on the dot until update() is called again.
class Indicator : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        FakeHost::current() = &host;
        indicator = rt::create<DuskwellIndicatorViewController>();
    }
    void releaseObjects() override
    {
        indicator = nullptr;
        host = FakeHost();
        FakeHost::current() = nullptr;
    }
    void installController(rt::Ref<NSMutableArray> list)
    {
        // class_createInstance hands back an object the caller already owns, so adopt takes that
        // reference over without adding another.
        host.systemController = Id::adopt(class_createInstance(FakeSystemController::class_()));
        host.pendingList = std::move(list);
    }
    void update() { rt::send<void>(indicator.get(), DW_SEL("updateIndicator")); }
    bool dotHidden() const { return indicator->dotView()->isHidden(); }

    FakeHost host;
    rt::Ref<DuskwellIndicatorViewController> indicator;
};

TEST_F(Indicator, IsARedCircleThatFollowsItsViewsBounds)
{
    UIView* dot = indicator->dotView();
    ASSERT_NE(dot, nullptr);
    ASSERT_EQ(indicator->view()->subviews().size(), 1u);
    EXPECT_EQ(indicator->view()->subviews()[0].get(), dot);
    EXPECT_TRUE(dot->backgroundColor()->isEqual(UIColor::redColor().get()));
    // A radius of 3 is half of the 6-point side set below, which is what makes that square a
    // circle.
    EXPECT_EQ(dot->layer()->cornerRadius(), 3.0);
    EXPECT_FALSE(dot->isHidden()); // until the first update decides
    EXPECT_EQ(dot->frame(), indicator->view()->bounds());

    // The view's own origin is fractional here, yet the dot stays at (0, 0) because its frame is
    // in the view's coordinates.
    indicator->view()->setFrame(CGRectMake(184.5, 245.667, 6, 6));
    indicator->view()->layoutIfNeeded();
    EXPECT_EQ(dot->frame(), CGRectMake(0, 0, 6, 6));
    indicator->view()->setFrame(CGRectMake(180, 240, 12, 10));
    indicator->view()->layoutIfNeeded();
    EXPECT_EQ(dot->frame(), CGRectMake(0, 0, 12, 10));
}

TEST_F(Indicator, WithoutANightstandControllerTheListIsAbsentAndTheDotHidden)
{
    update(); // no such class at all
    EXPECT_TRUE(dotHidden());
    EXPECT_EQ(indicator->notificationIdentifiers(), nullptr);

    FakeSystemController::class_(); // the class exists, its shared instance does not yet
    // Shown by hand, so that the second check cannot pass on the hidden state left by the first
    // update.
    indicator->dotView()->setHidden(false);
    update();
    EXPECT_TRUE(dotHidden());
}

TEST_F(Indicator, ShowsTheDotForAnyNumberOfPendingApplicationsAndHidesItForNone)
{
    // The empty list comes last, after the dot has been shown for one and for three entries, so
    // hiding it is a real change.
    for (const auto& list : {stringList({"com.example.mail"}), stringList({"com.example.mail", "com.example.chat", "com.example.news"}), stringList({})}) {
        SCOPED_TRACE(list->count());
        installController(list);
        update();
        EXPECT_EQ(dotHidden(), list->count() == 0);
        EXPECT_EQ(indicator->notificationIdentifiers(), list.get()); // the controller's own array, not a copy
    }
}

TEST_F(Indicator, KeepsTheArrayItReadUntilTheNextUpdate)
{
    auto first = stringList({"com.example.mail"});
    installController(first);
    update();
    ASSERT_FALSE(dotHidden());

    // This replaces the host's reference and leaves the first array untouched, with its one entry.
    host.pendingList = stringList({}); // the controller rebuilds its list
    EXPECT_FALSE(dotHidden());
    EXPECT_EQ(indicator->notificationIdentifiers(), first.get());
    EXPECT_EQ(first->count(), 1u);

    update();
    EXPECT_TRUE(dotHidden());
    EXPECT_EQ(indicator->notificationIdentifiers(), host.pendingList.get());
}

} // namespace
