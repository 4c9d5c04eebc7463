// The notification card and the blurred button: what they are made of, and where layout puts
// their parts for empty texts, a long message and cards of different heights; each card
// frames its own header strip only.
#include <runtime/MessageSend.h>
#include <views/DuskwellNotificationView.h>
#include <views/DuskwellVisualEffectButton.h>

#include "ViewsFixture.h"

namespace {

using views_test::ViewsTest;

// Frames go through a view's centre and size, so they come back within rounding.
void expectRectNear(CGRect actual, CGRect expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// A null colour counts as different, so a missing one fails the expectation instead of being
// dereferenced. Components are compared exactly: a 0.95 that had passed through single precision
// would no longer match.
bool sameColour(const UIColor* c, double r, double g, double b, double a)
{
    return c && c->red == r && c->green == g && c->blue == b && c->alpha == a;
}

// The views are members rather than locals so that releaseObjects can drop them, whichever of them
// a test has created.
class Card : public ViewsTest {
protected:
    void releaseObjects() override
    {
        card = nullptr;
        other = nullptr;
        button = nullptr;
    }
    // Setting a frame equal to the current one need not ask for layout, so the request is made
    // explicitly. The height loop below relies on this, as its first pass repeats the 250 x 135
    // frame already set.
    static void layOut(UIView* v, CGRect frame)
    {
        v->setFrame(frame);
        v->setNeedsLayout();
        v->layoutIfNeeded();
    }
    rt::Ref<DuskwellNotificationView> card;
    rt::Ref<DuskwellNotificationView> other;
    rt::Ref<DuskwellVisualEffectButton> button;
};

TEST_F(Card, IsALightBlurUnderHeaderTitleMessageAndAHalfDarkStrip)
{
    card = rt::create<DuskwellNotificationView>();
    // Subviews are drawn in order from back to front, so the blur lies behind the texts and the
    // dark strip lies over them.
    const auto& subs = card->subviews();
    ASSERT_EQ(subs.size(), 5u);
    EXPECT_EQ(subs[0].get(), card->effectView());
    EXPECT_EQ(subs[1].get(), card->headerLabel());
    EXPECT_EQ(subs[2].get(), card->titleLabel());
    EXPECT_EQ(subs[3].get(), card->descriptionLabel());
    EXPECT_EQ(subs[4].get(), card->headerBanner());

    EXPECT_EQ(card->effectView()->effect()->style(), UIBlurEffectStyleLight);
    EXPECT_EQ(card->effectView()->alpha(), 0.3);

    UILabel* header = card->headerLabel();
    EXPECT_EQ(header->font()->pointSize(), 14);
    EXPECT_EQ(header->font()->weight(), UIFontWeightRegular);
    EXPECT_EQ(header->textAlignment(), NSTextAlignmentRight);
    EXPECT_TRUE(sameColour(header->textColor(), 1, 1, 1, 0.95));

    UILabel* title = card->titleLabel();
    EXPECT_EQ(title->font()->pointSize(), 16);
    EXPECT_EQ(title->font()->weight(), UIFontWeightBold);
    EXPECT_EQ(title->textAlignment(), NSTextAlignmentNatural);
    EXPECT_EQ(title->numberOfLines(), 1);
    EXPECT_TRUE(sameColour(title->textColor(), 1, 1, 1, 0.95));

    UILabel* message = card->descriptionLabel();
    EXPECT_EQ(message->font()->pointSize(), 16);
    EXPECT_EQ(message->font()->weight(), UIFontWeightRegular);
    // Zero means no limit on lines, which together with word wrapping lets the message grow
    // downwards; the title is held to one line.
    EXPECT_EQ(message->numberOfLines(), 0);
    EXPECT_EQ(message->lineBreakMode(), NSLineBreakByWordWrapping);
    EXPECT_TRUE(sameColour(message->textColor(), 1, 1, 1, 0.8));

    EXPECT_TRUE(sameColour(card->headerBanner()->backgroundColor(), 0, 0, 0, 0.5));
    for (UILabel* l : {header, title, message})
        EXPECT_EQ(l->text(), "");
}

TEST_F(Card, EmptyTextsGiveATitleAndMessageOfNoHeight)
{
    card = rt::create<DuskwellNotificationView>();
    // With these sizes the strip is 135.333 / 5, about 27.07 high. The header starts at about
    // 111.11 and is 125 wide, so it ends at 236.11, which is 250 less 13.89.
    const double w = 250, h = 135.333;
    layOut(card.get(), CGRectMake(0, 33.8, w, h));
    EXPECT_EQ(card->headerBanner()->frame(), CGRectMake(0, 0, w, h / 5));
    EXPECT_EQ(card->effectView()->frame(), CGRectMake(0, 0, w, h));
    const CGRect header = card->headerLabel()->frame();
    EXPECT_NEAR(header.origin.x, w * (1 - 1 / 1.8), 1e-9);
    EXPECT_NEAR(header.maxX(), w - w / 18, 1e-9); // right-aligned text ends W/18 before the edge
    EXPECT_EQ(header.size, CGSizeMake(w / 2, h / 5));
    expectRectNear(card->titleLabel()->frame(), CGRectMake(w / 15, w / 7, w / 2, 0));
    // The message's top is W/6 plus the title's height. An empty title adds nothing, so it starts
    // at about 41.67 and is 222.22 wide.
    expectRectNear(card->descriptionLabel()->frame(), CGRectMake(w / 15, w / 6, w - w / 9, 0));
}

TEST_F(Card, TextsArePlacedByTheCardsWidthWhateverItsHeight)
{
    card = rt::create<DuskwellNotificationView>();
    const double w = 250;
    layOut(card.get(), CGRectMake(0, 0, w, 135));
    card->titleLabel()->setText("A title that is much longer than half of the card is wide");
    card->descriptionLabel()->setText(
        "A message long enough to wrap over several lines of the card, at word boundaries, and to run on past the card's "
        "bottom edge where its owner's clipping cuts it off rather than letting it scroll.");
    card->descriptionLabel()->sizeToFit(); // as a presentation does

    // The title's top stays at 250 / 7, about 35.7, while the strip follows the height: 27, then
    // 12, then 60 points. In the tallest card the strip therefore reaches down past the title's
    // top.
    for (double h : {135.0, 60.0, 300.0}) {
        SCOPED_TRACE(h);
        layOut(card.get(), CGRectMake(0, 0, w, h));
        const CGRect title = card->titleLabel()->frame();
        const CGRect message = card->descriptionLabel()->frame();
        // The title's own height is used as the expected one, because it depends on the font; this
        // line pins place and width, and the next one rules out a zero height.
        expectRectNear(title, CGRectMake(w / 15, w / 7, w / 2, title.size.height)); // never wider than half the card
        EXPECT_GT(title.size.height, 0);
        // The message moves down by the title's measured height, so a taller title font pushes it
        // down rather than being overlapped.
        expectRectNear(message, CGRectMake(w / 15, w / 6 + title.size.height, w - w / 9, message.size.height));
        EXPECT_GT(message.size.height, 3 * title.size.height); // wrapped, not cut to one line
        EXPECT_EQ(card->headerBanner()->frame(), CGRectMake(0, 0, w, h / 5));
        EXPECT_EQ(card->headerLabel()->frame().size.height, h / 5);
    }
    // The last pass used a 300-point card, but the message's place and size come from width and
    // text, so its bottom can still be held against the first card's 135.
    EXPECT_GT(card->descriptionLabel()->frame().maxY(), 135); // beyond the bottom edge, for the owner to clip
}

TEST_F(Card, EachCardFramesOnlyItsOwnStrip)
{
    // Two cards live at once, so a strip shared between instances would show up as one object with
    // two owners or as a frame overwritten by the other card.
    card = rt::create<DuskwellNotificationView>();
    other = rt::create<DuskwellNotificationView>();
    ASSERT_NE(card->headerBanner(), other->headerBanner());
    EXPECT_EQ(card->headerBanner()->superview(), card.get());
    EXPECT_EQ(other->headerBanner()->superview(), other.get());

    layOut(card.get(), CGRectMake(0, 0, 250, 100));
    layOut(other.get(), CGRectMake(0, 0, 120, 50));
    EXPECT_EQ(card->headerBanner()->frame(), CGRectMake(0, 0, 250, 20));
    EXPECT_EQ(other->headerBanner()->frame(), CGRectMake(0, 0, 120, 10));

    // Laying out the first card again after the second checks the other direction: its strip
    // becomes 150 / 5 = 30 while the second keeps 50 / 5 = 10.
    layOut(card.get(), CGRectMake(0, 0, 300, 150));
    EXPECT_EQ(card->headerBanner()->frame(), CGRectMake(0, 0, 300, 30));
    EXPECT_EQ(other->headerBanner()->frame(), CGRectMake(0, 0, 120, 10));
}

TEST_F(Card, BlurredButtonIsADarkBlurUnderAPlainButtonCoveringItsBounds)
{
    button = rt::create<DuskwellVisualEffectButton>();
    ASSERT_EQ(button->subviews().size(), 2u);
    EXPECT_EQ(button->subviews()[0].get(), button->effectView());
    // The plain button is the last subview and so the front one, which lets it take the touches
    // instead of the blur behind it.
    EXPECT_EQ(button->subviews()[1].get(), button->button());
    EXPECT_EQ(button->effectView()->effect()->style(), UIBlurEffectStyleDark);
    EXPECT_EQ(button->effectView()->alpha(), 1);
    EXPECT_EQ(button->button()->buttonType(), UIButtonTypeCustom);
    EXPECT_EQ(button->button()->currentTitle(), "");

    // The second frame is tiny, 3 x 2, to show that the parts have no minimum size or margin.
    for (CGRect frame : {CGRectMake(0, 186, 250, 50.75), CGRectMake(10, 10, 3, 2)}) {
        layOut(button.get(), frame);
        const CGRect bounds = button->bounds();
        EXPECT_EQ(button->effectView()->frame(), bounds);
        EXPECT_EQ(button->button()->frame(), bounds);
        // Every touch inside lands on the button, up to the corners.
        EXPECT_EQ(button->hitTest(CGPointMake(0, 0)), button->button());
        // A point on the far edge itself lies outside a rectangle, so the probe sits half a point
        // inside: (2.5, 1.5) for the 3 x 2 button.
        EXPECT_EQ(button->hitTest(CGPointMake(bounds.size.width - 0.5, bounds.size.height - 0.5)), button->button());
    }
}

} // namespace
