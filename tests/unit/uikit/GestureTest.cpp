/*
 * Plays touches into a window through the touch dispatcher and checks what gesture recognisers and
 * a button report. The fixture builds a window, a surface and a button; tests attach recognisers
 * to the surface, and a recorder object serves as target for both kinds of action. Touches are
 * given in screen points, go down, move, then up or cancel, and the recorder's lists are read
 * afterwards. Several tests are about rivalry for one touch between the button and a recogniser on
 * the view behind it.
 */
#include <vector>

#include <runtime/MessageSend.h>
#include <uikit/TouchDispatcher.h>
#include <uikit/UIButton.h>
#include <uikit/UIGestureRecognizer.h>
#include <uikit/UIWindow.h>

#include "ProcessFixture.h"

namespace {

// A target that records what it was sent: gesture states with the pan's translation, and
// control actions.
class Recorder : public NSObject {
protected:
    // The constructor is protected, so rt::make can build a Recorder only through this friendship.
    friend struct rt::Factory;
    Recorder() = default;

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<Recorder, NSObject>("Recorder", [](rt::ClassBuilder& b) {
            b.method("handle:", +[](id self, SEL, id sender) {
                auto* r = static_cast<Recorder*>(self);
                auto* g = dynamic_cast<UIGestureRecognizer*>(sender);
                // A sender that is no gesture recogniser is logged as -1, so a wrong sender shows
                // up in the comparison of states.
                r->states.push_back(g ? g->state() : -1);
                // The translation is read during the callback, because the recogniser's value
                // changes with the next move. It is pushed beside the state, so for a pan the two
                // lists have matching indices.
                if (auto* pan = dynamic_cast<UIPanGestureRecognizer*>(sender))
                    r->translations.push_back(pan->translationInView(pan->view()));
            });
            b.method("tapped:", +[](id self, SEL, id sender) { static_cast<Recorder*>(self)->senders.push_back(sender); });
            b.method("touchedDown", +[](id self, SEL) { ++static_cast<Recorder*>(self)->downs; });
        });
    }
    std::vector<long> states;
    std::vector<CGPoint> translations;
    // Plain pointers that retain nothing; they serve for comparing identity, as with button.get().
    std::vector<NSObject*> senders;
    int downs = 0;
};

// A window over the screen with a 200 x 200 surface at (50, 100), and a button at (20, 20)
// inside it, 100 x 40, i.e. covering screen points (70, 120)-(170, 160).
class Gestures : public ProcessTest {
protected:
    void SetUp() override
    {
        // The process has to be running before any view is made, so the base class goes first;
        // TearDown undoes this in reverse.
        ProcessTest::SetUp();
        window = rt::create<UIWindow>();
        window->makeKeyAndVisible();
        surface = rt::create<UIView>();
        surface->setFrame(CGRectMake(50, 100, 200, 200));
        window->addSubview(surface.get());
        button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(20, 20, 100, 40));
        surface->addSubview(button.get());
        recorder = rt::make<Recorder>();
        button->addTarget(recorder.get(), sel_registerName("tapped:"), UIControlEventTouchUpInside);
    }
    void TearDown() override
    {
        window = nullptr; // before the process ends
        surface = nullptr;
        button = nullptr;
        recorder = nullptr;
        ProcessTest::TearDown();
    }
    static TouchDispatcher& touch() { return TouchDispatcher::current(); }
    void tap(CGPoint p)
    {
        touch().down(p);
        touch().up(p);
    }
    rt::Ref<UIWindow> window;
    rt::Ref<UIView> surface;
    rt::Ref<UIButton> button;
    rt::Ref<Recorder> recorder;
};

TEST_F(Gestures, TapRecogniserFiresOnATapAndNotOnADrag)
{
    auto tapG = rt::make<UITapGestureRecognizer>();
    tapG->addTarget(recorder.get(), sel_registerName("handle:"));
    surface->addGestureRecognizer(tapG.get());
    // The surface covers (50, 100)-(250, 300), so this point is on it but clear of the button.
    tap(CGPointMake(200, 250));
    EXPECT_EQ(recorder->states, std::vector<long>{UIGestureRecognizerStateEnded});

    // The finger travels 20 points before lifting, which is too far for a tap; the single state
    // from the first tap stays alone.
    touch().down(CGPointMake(200, 250));
    touch().move(CGPointMake(200, 270));
    touch().up(CGPointMake(200, 270));
    EXPECT_EQ(recorder->states.size(), 1u);

    tap(CGPointMake(10, 10)); // outside the surface
    EXPECT_EQ(recorder->states.size(), 1u);
}

TEST_F(Gestures, PanBeginsPastTheSlopAndReportsTranslationFromTheTouchDown)
{
    auto pan = rt::make<UIPanGestureRecognizer>();
    pan->addTarget(recorder.get(), sel_registerName("handle:"));
    surface->addGestureRecognizer(pan.get());
    touch().down(CGPointMake(150, 250));
    touch().move(CGPointMake(150, 245)); // within 10 points: nothing yet
    EXPECT_TRUE(recorder->states.empty());
    // 20 points above the touch-down, which passes the slop. The first translation is the full -20
    // and not the distance beyond the slop.
    touch().move(CGPointMake(150, 230));
    touch().move(CGPointMake(160, 190));
    // The release carries a new position of its own. It goes into the Ended report, 180 - 250 =
    // -70, without a separate Changed before it.
    touch().up(CGPointMake(160, 180));
    EXPECT_EQ(recorder->states, (std::vector<long>{UIGestureRecognizerStateBegan, UIGestureRecognizerStateChanged,
                                                   UIGestureRecognizerStateEnded}));
    ASSERT_EQ(recorder->translations.size(), 3u);
    EXPECT_EQ(recorder->translations[0], CGPointMake(0, -20));
    EXPECT_EQ(recorder->translations[1], CGPointMake(10, -60));
    EXPECT_EQ(recorder->translations[2], CGPointMake(10, -70));
    // The translation can still be read after the gesture has ended. Window and surface differ by
    // an offset alone, so a distance is the same in both.
    EXPECT_EQ(rt::send<CGPoint>(pan.get(), DW_SEL("translationInView:"), static_cast<id>(window.get())), CGPointMake(10, -70));
}

TEST_F(Gestures, PanCancelledBySystemReportsCancelled)
{
    auto pan = rt::make<UIPanGestureRecognizer>();
    pan->addTarget(recorder.get(), sel_registerName("handle:"));
    surface->addGestureRecognizer(pan.get());
    touch().down(CGPointMake(150, 250));
    touch().move(CGPointMake(150, 200));
    // Cancelling after the pan has begun ends it with Cancelled in place of Ended, so a target
    // gets a closing state either way.
    touch().cancel();
    EXPECT_EQ(recorder->states, (std::vector<long>{UIGestureRecognizerStateBegan, UIGestureRecognizerStateCancelled}));
}

TEST_F(Gestures, ButtonSendsTouchUpInsideWithItselfAsSender)
{
    // The selector has no colon, so this action is sent without a sender; the one from SetUp has a
    // colon and receives the button.
    button->addTarget(recorder.get(), sel_registerName("touchedDown"), UIControlEventTouchDown);
    touch().down(CGPointMake(100, 140));
    EXPECT_EQ(recorder->downs, 1);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(recorder->senders.empty());
    touch().up(CGPointMake(100, 140));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(recorder->senders, std::vector<NSObject*>{button.get()});
}

TEST_F(Gestures, TouchUpCountsAsInsideWithinSeventyPointsOfTheButton)
{
    touch().down(CGPointMake(100, 140));
    touch().move(CGPointMake(100, 229)); // 69 points below the button's bottom edge
    EXPECT_TRUE(button->isHighlighted());
    touch().up(CGPointMake(100, 229));
    EXPECT_EQ(recorder->senders.size(), 1u);

    touch().down(CGPointMake(100, 140));
    // The button's bottom edge is at 160, so 231 is 71 points away, just past the margin. The
    // highlight goes and the release sends nothing, which leaves the count at 1 from the first
    // touch.
    touch().move(CGPointMake(100, 231));
    EXPECT_FALSE(button->isHighlighted());
    touch().up(CGPointMake(100, 231));
    EXPECT_EQ(recorder->senders.size(), 1u);
}

TEST_F(Gestures, TapRecogniserAboveAButtonLeavesTheTapToTheButton)
{
    auto tapG = rt::make<UITapGestureRecognizer>();
    tapG->addTarget(recorder.get(), sel_registerName("handle:"));
    surface->addGestureRecognizer(tapG.get());
    tap(CGPointMake(100, 140)); // on the button
    EXPECT_TRUE(recorder->states.empty());
    EXPECT_EQ(recorder->senders.size(), 1u);
    // Below the button's bottom edge at 160 but still on the surface, so here the recogniser gets
    // the tap.
    tap(CGPointMake(100, 200)); // beside it
    EXPECT_EQ(recorder->states.size(), 1u);
    EXPECT_EQ(recorder->senders.size(), 1u);
}

TEST_F(Gestures, PanThatBeginsOnAButtonCancelsTheButtonsTouch)
{
    auto pan = rt::make<UIPanGestureRecognizer>();
    pan->addTarget(recorder.get(), sel_registerName("handle:"));
    surface->addGestureRecognizer(pan.get());
    touch().down(CGPointMake(100, 140));
    // 15 points up is past the slop, yet y = 125 is still within the button's 120 to 160. The
    // highlight is lost because the pan took over, not because the finger left.
    touch().move(CGPointMake(100, 125));
    EXPECT_FALSE(button->isHighlighted());
    touch().up(CGPointMake(100, 140)); // back on the button, but the pan took the touch
    EXPECT_TRUE(recorder->senders.empty());
    EXPECT_EQ(recorder->states.back(), UIGestureRecognizerStateEnded);
}

TEST_F(Gestures, DisabledOrHiddenButtonSendsNothing)
{
    button->setEnabled(false);
    tap(CGPointMake(100, 140));
    // Enabled again before hiding, so that the second tap tests hiding by itself.
    button->setEnabled(true);
    button->setHidden(true);
    tap(CGPointMake(100, 140));
    EXPECT_TRUE(recorder->senders.empty());
}

} // namespace
