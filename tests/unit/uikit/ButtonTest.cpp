/*
 * Tests UIButton's target and action handling and its titles and colours per state, partly by C++
 * calls and partly by selector. Target is a small run-time class whose three methods cover the
 * action signatures and record their calls in file-wide counters. The tests send control events
 * directly, with no touch involved, and then read the counters, which the fixture clears before
 * each test.
 */
#include <foundation/NSString.h>
#include <runtime/MessageSend.h>
#include <uikit/UIButton.h>

#include "ProcessFixture.h"

namespace {

// Global because Target's methods are captureless lambdas with no other place to report to.
int g_plain = 0, g_withSender = 0, g_withEvent = 0;
NSObject* g_sender = nullptr;

class Target : public NSObject {
protected:
    // Lets the run time's factory reach the protected constructor, so targets are made through
    // rt::make.
    friend struct rt::Factory;
    Target() = default;

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<Target, NSObject>("Target", [](rt::ClassBuilder& b) {
            b.method("plain", +[](id, SEL) { ++g_plain; });
            b.method("withSender:", +[](id, SEL, id sender) {
                ++g_withSender;
                g_sender = sender;
            });
            // One number holds two facts: a call without an event adds 1 and a call with one adds
            // 100.
            b.method("withSender:event:", +[](id, SEL, id, id event) { g_withEvent += event ? 100 : 1; });
        });
    }
};

class Controls : public ProcessTest {
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        g_plain = g_withSender = g_withEvent = 0;
        g_sender = nullptr;
    }
};

TEST_F(Controls, ActionsTakeNothingTheSenderOrTheSenderAndEvent)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    auto target = rt::make<Target>();
    rt::send<void>(button.get(), DW_SEL("addTarget:action:forControlEvents:"), static_cast<id>(target.get()), sel_registerName("plain"),
                   UIControlEventTouchUpInside);
    // The event mask registers this action for both events, while the other two answer only to
    // touch up inside.
    button->addTarget(target.get(), sel_registerName("withSender:"), UIControlEventTouchUpInside | UIControlEventTouchDown);
    button->addTarget(target.get(), sel_registerName("withSender:event:"), UIControlEventTouchUpInside);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(g_plain, 1);
    EXPECT_EQ(g_withSender, 1);
    EXPECT_EQ(g_sender, button.get());
    // Exactly 1 means a single call with a null event, since sendActionsForControlEvents has none
    // to pass on.
    EXPECT_EQ(g_withEvent, 1);
    // Only withSender: is registered for this event, so its count goes to 2 and plain stays at 1.
    button->sendActionsForControlEvents(UIControlEventTouchDown);
    EXPECT_EQ(g_plain, 1);
    EXPECT_EQ(g_withSender, 2);
}

TEST_F(Controls, TargetsAreHeldWeaklyAndAddedOnce)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    auto target = rt::make<Target>();
    button->addTarget(target.get(), sel_registerName("plain"), UIControlEventTouchUpInside);
    // The same target, action and event again: the pair is kept once, so one send gives one call.
    button->addTarget(target.get(), sel_registerName("plain"), UIControlEventTouchUpInside);
    // The only reference is the local one. A button that retained its target would make this 2 and
    // keep it alive past the reset below.
    EXPECT_EQ(target->retainCount(), 1u);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(g_plain, 1);
    target = nullptr; // gone: the action is skipped, not sent to a dead object
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(g_plain, 1);
}

TEST_F(Controls, RemovedActionsAreNotSent)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    auto target = rt::make<Target>();
    button->addTarget(target.get(), sel_registerName("plain"), UIControlEventTouchUpInside);
    // A null action matches every action of this target, and the all-events mask covers whichever
    // event it was added for.
    button->removeTarget(target.get(), nullptr, UIControlEventAllEvents);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(g_plain, 0);
}

TEST_F(Controls, TitlesFallBackToTheNormalStateAndShowInTheCentredLabel)
{
    auto button = rt::create<UIButton>(); // the default initialiser makes a custom button
    EXPECT_EQ(button->buttonType(), UIButtonTypeCustom);
    EXPECT_EQ(rt::send<Id>(button.get(), DW_SEL("titleForState:"), UIControlStateNormal), nullptr);
    rt::send<void>(button.get(), DW_SEL("setTitle:forState:"), NSString::make("Dismiss"), UIControlStateNormal);
    EXPECT_EQ(textOf(rt::sendAs<NSString>(button.get(), DW_SEL("titleForState:"), UIControlStateNormal).get()), "Dismiss");
    // No title was set for the highlighted state, so the normal one is answered.
    EXPECT_EQ(button->titleForState(UIControlStateHighlighted), "Dismiss");

    UILabel* label = button->titleLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->superview(), button.get());
    EXPECT_EQ(label->text(), "Dismiss");
    EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
    EXPECT_TRUE(label->textColor()->isEqual(UIColor::whiteColor().get()));

    button->setTitle("Pressed", UIControlStateHighlighted);
    button->setHighlighted(true);
    // The label follows the button's state at once: "Pressed" while highlighted, and the normal
    // title again afterwards.
    EXPECT_EQ(label->text(), "Pressed");
    button->setHighlighted(false);
    EXPECT_EQ(label->text(), "Dismiss");

    button->setFrame(CGRectMake(0, 0, 240, 50));
    // Changing the frame does not by itself place the label; the layout pass does, and gives it
    // the button's full 240 by 50.
    button->layoutIfNeeded();
    EXPECT_EQ(label->frame(), CGRectMake(0, 0, 240, 50));
}

TEST_F(Controls, TitleColourPerStateWithSystemDefaults)
{
    auto custom = UIButton::buttonWithType(UIButtonTypeCustom);
    auto system = rt::sendAs<UIButton>(UIButton::class_(), DW_SEL("buttonWithType:"), UIButtonTypeSystem);
    ASSERT_TRUE(system);
    EXPECT_TRUE(custom->titleColorForState(UIControlStateNormal)->isEqual(UIColor::whiteColor().get()));
    EXPECT_FALSE(system->titleColorForState(UIControlStateNormal)->isEqual(UIColor::whiteColor().get()));
    custom->setTitleColor(UIColor::redColor().get(), UIControlStateNormal);
    EXPECT_TRUE(custom->titleLabel()->textColor()->isEqual(UIColor::redColor().get()));
    // The colour falls back in the same way as the title: red set for normal is also the answer
    // for disabled.
    EXPECT_TRUE(custom->titleColorForState(UIControlStateDisabled)->isEqual(UIColor::redColor().get()));
}

} // namespace
