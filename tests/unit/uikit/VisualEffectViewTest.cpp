/*
 * Checks the blur effect's styles and the view that carries an effect. Objects are made through
 * run-time messages and then cast to their C++ classes, so both routes must lead to the same
 * object and values.
 */
#include <runtime/MessageSend.h>
#include <uikit/UIVisualEffectView.h>

#include "ProcessFixture.h"

namespace {

using VisualEffect = ProcessTest;

TEST_F(VisualEffect, StylesDescribeTheirWashAndBlur)
{
    struct Case {
        UIBlurEffectStyle asked, style;
        double white, alpha;
    };
    const Case cases[] = {
        {UIBlurEffectStyleLight, UIBlurEffectStyleLight, 1.0, 0.3},
        {UIBlurEffectStyleDark, UIBlurEffectStyleDark, 0.0, 0.5},
        {UIBlurEffectStyleExtraLight, UIBlurEffectStyleExtraLight, 0.97, 0.7},
        {42, UIBlurEffectStyleLight, 1.0, 0.3}, // unknown styles read as light
    };
    for (const auto& c : cases) {
        Id effect = rt::send<Id>(UIBlurEffect::class_(), DW_SEL("effectWithStyle:"), c.asked);
        // The message answers a general object; the cast gives null for another class, and the
        // assertion then stops before it is used.
        auto* blur = dynamic_cast<UIBlurEffect*>(effect.get());
        ASSERT_NE(blur, nullptr);
        EXPECT_EQ(rt::send<long>(blur, DW_SEL("style")), c.style);
        EXPECT_TRUE(blur->tintColor()->isEqual(UIColor::colorWithWhite(c.white, c.alpha).get())) << blur->tintColor()->hexString();
        EXPECT_DOUBLE_EQ(blur->blurRadius(), 20);
    }
}

TEST_F(VisualEffect, InitWithEffectKeepsTheEffectAndTheContentViewCoversTheBounds)
{
    auto effect = UIBlurEffect::effectWithStyle(UIBlurEffectStyleDark);
    Id made = rt::send<Id>(rt::send<Id>(UIVisualEffectView::class_(), DW_SEL("alloc")), DW_SEL("initWithEffect:"), static_cast<id>(effect.get()));
    auto* view = dynamic_cast<UIVisualEffectView*>(made.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->effect(), effect.get());
    // The initialiser takes no frame, so the size comes later, through setFrame.
    EXPECT_EQ(view->frame(), CGRectZero);
    UIView* content = rt::sendAs<UIView>(view, DW_SEL("contentView")).get();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->superview(), view);

    view->setFrame(CGRectMake(20, 30, 150, 60));
    // Carries out the layout now, without a run loop. The content's origin is (0, 0), not (20,
    // 30), because its frame is in the view's own coordinates.
    view->layoutIfNeeded();
    EXPECT_EQ(content->frame(), CGRectMake(0, 0, 150, 60));
    // A second, smaller size shows that the content follows every resize and not just the first.
    view->setFrame(CGRectMake(0, 0, 80, 40));
    view->layoutIfNeeded();
    EXPECT_EQ(content->frame(), CGRectMake(0, 0, 80, 40));
}

} // namespace
