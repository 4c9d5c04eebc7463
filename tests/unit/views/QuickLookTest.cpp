// The quick look: its construction, its two layouts, a presentation with its entry, the
// icon's average colour, and the drag between preview and quick reply.
#include <cmath>
#include <ostream>
#include <string>

#include "QuickLookFixture.h"

namespace {

using namespace views_test;

// Takes the quick look through construction, layout, presentation and drags, and checks both the
// final values and what the screen shows while an animation runs. A presentation sets texts, icon
// and colours and puts the preview layout back; a drag then turns the finger's upward travel into
// a progress that fades two groups of views against each other and shrinks the icon. Three flags
// tie the steps together: whether the quick reply shows, whether a release would complete it, and
// quickLook, which keeps layout from moving the icon once a transition has run. Time moves only
// through runUntil, so animations are sampled at exact moments.
void expectRectNear(CGRect actual, CGRect expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// Rounds to single precision and widens again, for expected values that went through a float on
// the way. For example 0.3 becomes about 0.300000012, which an exact comparison with 0.3 would
// reject.
double f32(double v) { return static_cast<double>(static_cast<float>(v)); }
// The value is already single precision, so widening it is exact.
double f32(float v) { return static_cast<double>(v); }

using QuickLook = QuickLookTest;

TEST_F(QuickLook, BuildsItsViewsInOrderWithTheirFixedLook)
{
    // Later subviews lie in front of earlier ones, so these indexes fix what covers what.
    const auto& subs = quick->view()->subviews();
    ASSERT_EQ(subs.size(), 6u);
    EXPECT_EQ(subs[0].get(), quick->titleLabel());
    EXPECT_EQ(subs[1].get(), quick->subtitleLabel());
    EXPECT_EQ(subs[2].get(), quick->actionButton());
    EXPECT_EQ(subs[3].get(), quick->cancelButton());
    EXPECT_EQ(subs[4].get(), quick->notificationView());
    EXPECT_EQ(subs[5].get(), quick->appIconView()); // the icon lies above the card

    for (UILabel* label : {quick->titleLabel(), quick->subtitleLabel()}) {
        EXPECT_EQ(label->font()->pointSize(), 20);
        EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
        EXPECT_TRUE(label->textColor()->isEqual(UIColor::whiteColor().get()));
    }
    EXPECT_EQ(quick->appIconView()->contentMode(), UIViewContentModeScaleAspectFill);

    struct ButtonLook {
        DuskwellVisualEffectButton* button;
        const char* title;
        const char* action;
    };
    for (const ButtonLook& b : {ButtonLook{quick->actionButton(), "Open Application", "actionButtonTapped:"},
                                ButtonLook{quick->cancelButton(), "Dismiss", "cancelButtonTapped:"}}) {
        SCOPED_TRACE(b.title);
        EXPECT_TRUE(b.button->clipsToBounds());
        // The value at construction; a presentation then sets it to 0, and drags move it from
        // there.
        EXPECT_EQ(b.button->alpha(), 0.3);
        EXPECT_EQ(b.button->layer()->cornerRadius(), 13);
        EXPECT_EQ(b.button->button()->titleForState(UIControlStateNormal), b.title);
    }
    EXPECT_TRUE(quick->notificationView()->clipsToBounds());
    EXPECT_EQ(quick->notificationView()->layer()->cornerRadius(), 16);
    EXPECT_EQ(quick->appIconView()->alpha(), 1);

    UIPanGestureRecognizer* pan = quick->gesture();
    ASSERT_NE(pan, nullptr);
    ASSERT_EQ(quick->view()->gestureRecognizers().size(), 1u);
    EXPECT_EQ(quick->view()->gestureRecognizers()[0].get(), pan);
    EXPECT_FALSE(quick->isShowingQuickReply());
    EXPECT_FALSE(quick->shouldCompleteTransition());
    EXPECT_FALSE(quick->quickLook());
}

TEST_F(QuickLook, LayoutPlacesEveryViewByItsShareOfTheViewsFrame)
{
    expectRectNear(quick->appIconView()->frame(), kPreviewIcon);
    // In 24ths of the height, the title covers 13 to 17 and the subtitle 17 to 19, while the card
    // covers 2 to 10 and the buttons 11 to 14 and 15 to 18. The two groups overlap, which is why
    // one fades out as the other fades in.
    expectRectNear(quick->titleLabel()->frame(), CGRectMake(0, kH * 13 / 24, kW, kH / 6));
    expectRectNear(quick->subtitleLabel()->frame(), CGRectMake(0, kH * 17 / 24, kW, kH / 12));
    expectRectNear(quick->notificationView()->frame(), CGRectMake(0, kH / 12, kW, kH / 3));
    expectRectNear(quick->actionButton()->frame(), CGRectMake(0, kH * 11 / 24, kW, kH / 8));
    expectRectNear(quick->cancelButton()->frame(), CGRectMake(0, kH * 15 / 24, kW, kH / 8));

    // The sizes are read afresh: a new frame, a new layout.
    quick->view()->setFrame(CGRectMake(50, 100, 300, 500));
    quick->view()->layoutIfNeeded();
    expectRectNear(quick->appIconView()->frame(), CGRectMake(75, 0, 150, 250));
    expectRectNear(quick->cancelButton()->frame(), CGRectMake(0, 500.0 * 15 / 24, 300, 62.5));
}

TEST_F(QuickLook, PresentationFillsTheTextsAndEntersFromBelowOverFourTenthsOfASecond)
{
    installIcons();
    host.icons["com.example.mail"] = solidImage(180, 180, 0.2, 0.4, 0.6);
    const CGRect frame = quick->view()->frame();
    present(quick.get(), "com.example.mail", "Lunch", "Mail · straße", "See you at noon.");

    EXPECT_EQ(quick->titleLabel()->text(), "Lunch");
    // Upper-casing follows the full Unicode mapping, so the text can grow: one ß becomes SS, and
    // the middle dot stays as it is.
    EXPECT_EQ(quick->subtitleLabel()->text(), "MAIL · STRASSE");
    DuskwellNotificationView* card = quick->notificationView();
    EXPECT_EQ(card->titleLabel()->text(), "Lunch");
    EXPECT_EQ(card->headerLabel()->text(), "MAIL · STRASSE");
    EXPECT_EQ(card->descriptionLabel()->text(), "See you at noon.");
    EXPECT_GT(card->descriptionLabel()->frame().size.height, 0); // sized to its text

    // The host's icon at the home screen's format, and its colour on the subtitle.
    EXPECT_EQ(host.iconRequests, std::vector<std::string>{"com.example.mail"});
    EXPECT_EQ(host.iconFormats, std::vector<int>{2});
    EXPECT_EQ(quick->appIconView()->image(), host.icons["com.example.mail"].get());
    const UIColor* colour = quick->subtitleLabel()->textColor();
    // The fill of 0.2, 0.4 and 0.6 is stored as bytes 51, 102 and 153, and each is divided by 255
    // in single precision.
    EXPECT_EQ(colour->red, f32(51.0f / 255.0f));
    EXPECT_EQ(colour->green, f32(102.0f / 255.0f));
    EXPECT_EQ(colour->blue, f32(153.0f / 255.0f));
    EXPECT_EQ(colour->alpha, 1);

    // The card and buttons start clear and the title and subtitle opaque, which is the preview
    // side of the transition.
    EXPECT_EQ(card->alpha(), 0);
    EXPECT_EQ(quick->actionButton()->alpha(), 0);
    EXPECT_EQ(quick->cancelButton()->alpha(), 0);
    EXPECT_EQ(quick->titleLabel()->alpha(), 1);
    EXPECT_EQ(quick->subtitleLabel()->alpha(), 1);
    expectRectNear(quick->appIconView()->frame(), kPreviewIcon);

    UIView* view = quick->view();
    // Where it ends up at once, and where the screen starts: 50 points down, at 0.8, clear.
    EXPECT_EQ(view->frame(), frame);
    EXPECT_EQ(view->transform(), CGAffineTransformIdentity);
    EXPECT_EQ(view->alpha(), 1);
    EXPECT_EQ(view->presentedTransform(), CGAffineTransformMakeScale(0.8, 0.8));
    EXPECT_EQ(view->presentedAlpha(), 0);
    // The centre is compared because scaling to 0.8 shifts the frame's edges but not its centre,
    // which starts at 406 + 50 = 456.
    EXPECT_NEAR(view->presentedCenter().y, frame.midY() + 50, 1e-9);
    EXPECT_EQ(layer->alpha(), 1);
    EXPECT_TRUE(layer->backgroundColor()->isEqual(UIColor::colorWithWhite(0, 1).get()));
    EXPECT_EQ(layer->presentedAlpha(), 0);

    runUntil(0.2); // ease-out: past the middle at half the time
    // At half the time the ease-out curve stands at about 0.6846, so the centre is still some 15.8
    // points low and the scale is about 0.937.
    EXPECT_NEAR(view->presentedAlpha(), 0.684643, 1e-4);
    EXPECT_NEAR(view->presentedCenter().y, frame.midY() + 50 * (1 - 0.684643), 1e-3);
    EXPECT_NEAR(view->presentedTransform().a, 0.8 + 0.2 * 0.684643, 1e-4);
    runUntil(0.4);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->presentedFrame(), frame);
    EXPECT_EQ(layer->presentedAlpha(), 1);
    EXPECT_FALSE(quick->isShowingQuickReply()); // a presentation leaves the flags alone
    EXPECT_FALSE(quick->shouldCompleteTransition());
}

TEST_F(QuickLook, AverageColourIsTheMeanOfThePremultipliedPixelsMadeOpaque)
{
    // White on the left half, transparent on the right: the mean pixel is half-transparent
    // grey, whose premultiplied bytes give a darker, opaque grey.
    auto halfClear = paintedImage(60, 60, [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, 30, 60);
        cairo_fill(cr);
    });
    auto colour = rt::sendAs<UIColor>(quick.get(), DW_SEL("getAverageColor:"), halfClear);
    ASSERT_NE(colour, nullptr);
    // Half the pixels are 255 and half are 0, so the mean is 127.5. The tolerance of one byte step
    // accepts either 127 or 128.
    EXPECT_NEAR(colour->red, 0.5, 1.0 / 255);
    EXPECT_EQ(colour->green, colour->red);
    EXPECT_EQ(colour->blue, colour->red);
    EXPECT_EQ(colour->alpha, 1);
    // A byte over 255 in single precision.
    const double byte = std::round(colour->red * 255);
    EXPECT_EQ(colour->red, f32(static_cast<float>(byte) / 255.0f));

    // Red is the third byte in memory, blue the first.
    auto orange = rt::sendAs<UIColor>(quick.get(), DW_SEL("getAverageColor:"), solidImage(7, 5, 1, 0.4, 0));
    EXPECT_EQ(orange->red, 1);
    EXPECT_EQ(orange->green, f32(102.0f / 255.0f));
    EXPECT_EQ(orange->blue, 0);

    // Without an image there are no pixels to average, and the result is opaque black rather than
    // null.
    auto none = quick->getAverageColor(nullptr);
    EXPECT_TRUE(none->isEqual(UIColor::colorWithRed(0, 0, 0, 1).get()));
}

TEST_F(QuickLook, AnApplicationWithoutAnIconGivesABlackSubtitleAndNoPicture)
{
    // This name is in the map with a null image, whereas com.example.unknown is not in the map at
    // all; both must end the same way.
    host.icons["com.example.blank"] = nullptr; // an icon without a picture
    for (bool controller : {false, true}) {
        SCOPED_TRACE(controller);
        if (controller)
            installIcons();
        for (const char* app : {"com.example.unknown", "com.example.blank"}) {
            // Reset to white each time, so the black found below has to come from this
            // presentation and not from the one before.
            quick->subtitleLabel()->setTextColor(UIColor::whiteColor().get());
            present(app);
            EXPECT_EQ(quick->appIconView()->image(), nullptr);
            EXPECT_TRUE(quick->subtitleLabel()->textColor()->isEqual(UIColor::colorWithRed(0, 0, 0, 1).get()));
        }
    }
    // Four presentations leave two requests, because the first pass ran with no icon controller to
    // ask.
    EXPECT_EQ(host.iconRequests, (std::vector<std::string>{"com.example.unknown", "com.example.blank"}));
}

struct DragCase {
    const char* name;
    // Vertical distances from the starting point, not from the previous move; negative is upwards.
    std::vector<double> offsets;
    End end;
    // The two can differ: a system cancel returns to the preview but leaves the choice made by the
    // last change.
    bool showing, complete;
    // A negative preview stands for any alpha of 0 or less, so the test does not depend on whether
    // a label stores a negative alpha or clamps it.
    double group, preview; // alphas of card and buttons, of title and subtitle
    CGRect icon;
};
// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the struct's raw bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class Drags : public QuickLookTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drags, UpwardDragMovesTowardsTheQuickReplyAndReleaseDecides)
{
    const DragCase& c = GetParam();
    presentAndSettle();
    drag(c.offsets, c.end);
    EXPECT_EQ(quick->isShowingQuickReply(), c.showing);
    EXPECT_EQ(quick->shouldCompleteTransition(), c.complete);
    // Set by every case here, including those that fall back to the preview.
    EXPECT_TRUE(quick->quickLook());
    for (UIView* v : {static_cast<UIView*>(quick->notificationView()), static_cast<UIView*>(quick->actionButton()),
                      static_cast<UIView*>(quick->cancelButton())})
        EXPECT_EQ(v->alpha(), c.group);
    for (UILabel* label : {quick->titleLabel(), quick->subtitleLabel()}) {
        if (c.preview < 0)
            EXPECT_LE(label->alpha(), 0); // shown fully transparent
        else
            EXPECT_EQ(label->alpha(), c.preview);
    }
    expectRectNear(quick->appIconView()->frame(), c.icon);

    // Every step animates over 0.2 s, ease-out.
    EXPECT_TRUE(quick->appIconView()->isAnimating());
    // The alphas and frames checked above were final as soon as the step began; what lasts 0.2 s
    // is the movement on screen.
    runUntil(now() + 0.2);
    EXPECT_FALSE(quick->appIconView()->isAnimating());
}

// 60 points out of 200 give 0.3, computed in single precision. The 50-point case needs no such
// rounding, since 0.25 is exact in a float.
const double p60 = f32(0.3);
// Progress is the upward distance over 200, capped at 0.99, and a release completes from 60 points
// on. The card and buttons take the progress as their alpha, while the title and subtitle take 1 -
// 2 x progress: at 50 points that is 0.25 and 0.5, with the icon about halfway between its two
// sizes. At the cap it gives -0.98, hence the test's branch for negative values. A lone -15 only
// begins the gesture, so its release returns to the preview.
INSTANTIATE_TEST_SUITE_P(
    Cases, Drags,
    ::testing::Values(
        DragCase{"short_59_cancels", {-15, -59}, End::Release, false, false, 0, 1, kPreviewIcon},
        DragCase{"exactly_60_completes", {-15, -60}, End::Release, true, true, 1, 0, kQuickReplyIcon},
        DragCase{"held_at_50", {-15, -50}, End::Hold, true, false, 0.25, 0.5, CGRectMake(38, 8, 81, 120)},
        DragCase{"held_at_60", {-15, -60}, End::Hold, true, true, p60, 1 - 2 * p60, CGRectMake(34, 9, 72, 104)},
        // Past half the way the icon has arrived (cut to whole points); the alphas go on.
        DragCase{"held_at_200", {-15, -200}, End::Hold, true, true, 0.99, 1 - 2 * 0.99, CGRectMake(15, 15, 38, 38)},
        DragCase{"held_beyond_200", {-15, -260}, End::Hold, true, true, 0.99, 1 - 2 * 0.99, CGRectMake(15, 15, 38, 38)},
        DragCase{"far_then_released", {-15, -200}, End::Release, true, true, 1, 0, kQuickReplyIcon},
        DragCase{"far_then_cancelled_by_system", {-15, -200}, End::Cancel, false, true, 0, 1, kPreviewIcon},
        DragCase{"only_began", {-15}, End::Release, false, false, 0, 1, kPreviewIcon}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(QuickLook, AFingerBackBelowItsStartSnapsToTheSideTheLastChangeChose)
{
    presentAndSettle();
    // At 100 points up the progress is 0.5, so completion is chosen; moving 20 points below the
    // start then jumps to the quick reply while the finger is still down.
    drag({-15, -100, 20}, End::Hold);
    EXPECT_TRUE(quick->isShowingQuickReply());
    expectRectNear(quick->appIconView()->frame(), kQuickReplyIcon);
    EXPECT_EQ(quick->notificationView()->alpha(), 1);

    // Each further change below the start repeats the snap.
    TouchDispatcher::current().move(CGPointMake(187.5, 480));
    expectRectNear(quick->appIconView()->frame(), kQuickReplyIcon);

    // Up again: the continuous transition resumes, now short of the threshold.
    TouchDispatcher::current().move(CGPointMake(187.5, 450 - 15));
    // 15 points up is a progress of 0.075. The gesture has already begun, so unlike the opening
    // move this one counts as a change and withdraws the choice to complete.
    EXPECT_FALSE(quick->shouldCompleteTransition());
    expectRectNear(quick->appIconView()->frame(), CGRectMake(54, 2, 111, 177));
    // Below the start again, but the last change now favours the preview, so the same movement
    // snaps the other way.
    TouchDispatcher::current().move(CGPointMake(187.5, 470));
    EXPECT_FALSE(quick->isShowingQuickReply());
    expectRectNear(quick->appIconView()->frame(), kPreviewIcon);
    EXPECT_EQ(quick->titleLabel()->alpha(), 1);
}

TEST_F(QuickLook, APresentationOverTheQuickReplyResetsTheLayoutButNotTheFlag)
{
    presentAndSettle();
    drag({-15, -120}, End::Release);
    ASSERT_TRUE(quick->isShowingQuickReply());
    ASSERT_TRUE(quick->quickLook());

    present();
    // The flags still describe the drag before, although the views are back in the preview layout.
    EXPECT_TRUE(quick->isShowingQuickReply());
    EXPECT_TRUE(quick->shouldCompleteTransition());
    // Clearing this one gives the icon's frame back to layout.
    EXPECT_FALSE(quick->quickLook());
    expectRectNear(quick->appIconView()->frame(), kPreviewIcon);
    EXPECT_EQ(quick->notificationView()->alpha(), 0);
    EXPECT_EQ(quick->titleLabel()->alpha(), 1);
}

TEST_F(QuickLook, LayoutLeavesTheIconToTheTransitionsOnceOneHasRun)
{
    presentAndSettle();
    // An odd frame as a marker: if layout places the icon, it is overwritten.
    quick->appIconView()->setFrame(CGRectMake(1, 2, 3, 4));
    layOutAgain(quick.get()); // after a presentation, before any drag: the preview frame
    expectRectNear(quick->appIconView()->frame(), kPreviewIcon);

    drag({-15, -50}, End::Hold);
    layOutAgain(quick.get()); // during the drag
    expectRectNear(quick->appIconView()->frame(), CGRectMake(38, 8, 81, 120));
    // 350 is 100 points above the start at 450, past the 60 needed for the release to complete.
    TouchDispatcher::current().move(CGPointMake(187.5, 350));
    TouchDispatcher::current().up(CGPointMake(187.5, 350));
    expectRectNear(quick->appIconView()->frame(), kQuickReplyIcon);
    layOutAgain(quick.get()); // after it
    expectRectNear(quick->appIconView()->frame(), kQuickReplyIcon);
    EXPECT_TRUE(quick->quickLook());
    // The other frames still follow layout.
    expectRectNear(quick->notificationView()->frame(), CGRectMake(0, kH / 12, kW, kH / 3));
}

TEST_F(QuickLook, EachQuickLookKeepsItsOwnTransitionFlag)
{
    // It gets the same frame on the same layer, in front of the first, so a touch would reach this
    // one; that is why the first is driven by its selector below.
    auto second = makeQuickLook();
    window->layoutIfNeeded();
    presentAndSettle();
    present(second.get(), "com.example.chat", "Hi", "Chat", "Hello");
    rt::send<void>(quick.get(), DW_SEL("progressTransitionBetweenQuickReplyWithProgressViaLongAssMethodNameOhAndTheProgressIs:"), 0.25);
    EXPECT_TRUE(quick->quickLook());
    EXPECT_FALSE(second->quickLook());

    // The second has run no transition, so its layout replaces this frame, while the first keeps
    // the one its progress of 0.25 gave.
    second->appIconView()->setFrame(CGRectMake(1, 2, 3, 4));
    layOutAgain(second.get());
    expectRectNear(second->appIconView()->frame(), kPreviewIcon);
    layOutAgain(quick.get());
    expectRectNear(quick->appIconView()->frame(), CGRectMake(38, 8, 81, 120));
}

TEST_F(QuickLook, TextsOfAnyScriptLayOut)
{
    installIcons();
    // The explicit length keeps the final NUL as part of the text. Before it come two bytes that
    // cannot occur in UTF-8, a two-byte sequence broken by a bracket, and a three-byte sequence
    // cut short.
    const std::string invalid("\xff\xfe\xc3(\xe2\x82\0", 7); // invalid UTF-8, then a NUL
    // Chosen to strain shaping and wrapping: no text, joined emoji and stacked accents, mixed
    // directions, a run of 300 letters with no place to break, and characters without width.
    const std::string texts[] = {
        "",
        "👩‍👩‍👧‍👦 🇩🇪 ✈︎ e\u0301\u0302\u0303",
        "مرحبا بالعالم שלום עולם and back to left-to-right",
        "漢字かなカナ한국어 ไทย हिन्दी " + std::string(300, 'x'),
        "\u200b\u200d\u202e\ufeff\t\n\r zero widths, overrides and controls",
        invalid,
    };
    for (const std::string& text : texts) {
        // The text also serves as the application's name, so the icon lookup meets it too and
        // finds no entry.
        rt::send<void>(quick.get(), DW_SEL("presentNotificationWithApp:title:subtitle:description:"), NSString::make(text), NSString::make(text),
                       NSString::make(text), NSString::make(text + " " + text + " " + text));
        layOutAgain(quick.get());
        quick->notificationView()->setNeedsLayout();
        quick->notificationView()->layoutIfNeeded();
        // The label returns the same bytes, even for the invalid sequence and the NUL.
        EXPECT_EQ(quick->titleLabel()->text(), text);
        EXPECT_LE(quick->notificationView()->titleLabel()->frame().size.width, kW / 2);
        // The message's width comes from the card, 250 - 250 / 9 or about 222.2, whatever the
        // text; a long unbroken run must not widen it.
        EXPECT_EQ(quick->notificationView()->descriptionLabel()->frame().size.width, kW - kW / 9);
    }
}

} // namespace
