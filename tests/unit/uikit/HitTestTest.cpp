/*
 * Checks which view a point lands on when UIView::hitTest searches a small tree of a root and its
 * children. Tests change one property of a view, such as its visibility, alpha, interaction flag
 * or a running animation, and look at whether the point goes to that view, to a sibling behind it
 * or to the parent. Points are in the root's coordinates.
 */
#include <functional>

#include <runtime/MessageSend.h>
#include <uikit/UILabel.h>
#include <uikit/UIView.h>

#include "ProcessFixture.h"

namespace {

// A root of 200 x 200 with one child covering (50, 50)-(150, 150).
class HitTest : public ProcessTest {
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        root = rt::create<UIView>();
        root->setFrame(CGRectMake(0, 0, 200, 200));
        child = rt::create<UIView>();
        child->setFrame(CGRectMake(50, 50, 100, 100));
        root->addSubview(child.get());
    }
    void TearDown() override
    {
        root = child = nullptr; // before the process ends
        ProcessTest::TearDown();
    }
    // The point is the centre of the child, so the child is the answer unless something covers it
    // or takes it out of the search.
    UIView* hit() { return root->hitTest(CGPointMake(100, 100)); }
    rt::Ref<UIView> root, child;
};

TEST_F(HitTest, ChildThatTakesNoTouchesLeavesThePointToItsParent)
{
    struct Case {
        const char* name;
        std::function<void(UIView*)> make;
    };
    const Case cases[] = {
        {"hidden", [](UIView* v) { v->setHidden(true); }},
        {"interaction off", [](UIView* v) { v->setUserInteractionEnabled(false); }},
        {"alpha 0.009", [](UIView* v) { v->setAlpha(0.009); }},
        {"alpha 0", [](UIView* v) { v->setAlpha(0); }},
    };
    ASSERT_EQ(hit(), child.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view with the child's frame, added later and so in front of it. It is hit first,
        // then changed, after which the point must fall through to the child; removing it leaves
        // the tree as it was for the next case.
        auto probe = rt::create<UIView>();
        probe->setFrame(CGRectMake(50, 50, 100, 100));
        root->addSubview(probe.get());
        ASSERT_EQ(hit(), probe.get());
        c.make(probe.get());
        EXPECT_EQ(hit(), child.get());
        probe->removeFromSuperview();
    }
}

TEST_F(HitTest, AlphaOfOneHundredthStillTakesTouches)
{
    // The limit itself counts as visible: 0.01 is hit, while 0.009 in the cases above is not.
    child->setAlpha(0.01);
    EXPECT_EQ(hit(), child.get());
}

TEST_F(HitTest, SubviewsOfAViewThatTakesNoTouchesAreUnreachable)
{
    auto grandchild = rt::create<UIView>();
    grandchild->setFrame(CGRectMake(0, 0, 100, 100));
    child->addSubview(grandchild.get());
    EXPECT_EQ(hit(), grandchild.get());
    // Turning off the parent hides its whole subtree from the search, though the grandchild's own
    // flag is still on.
    child->setUserInteractionEnabled(false);
    EXPECT_EQ(hit(), root.get());
}

TEST_F(HitTest, TopmostSubviewWinsAndOutsideTheBoundsNothingIsHit)
{
    auto over = rt::create<UIView>();
    // Covers 90 up to but not including 100 on both axes, so (95, 95) is in it and (100, 100)
    // falls to the child behind.
    over->setFrame(CGRectMake(90, 90, 10, 10));
    root->addSubview(over.get());
    EXPECT_EQ(root->hitTest(CGPointMake(95, 95)), over.get());
    EXPECT_EQ(root->hitTest(CGPointMake(100, 100)), child.get()); // the far edge is outside
    EXPECT_EQ(root->hitTest(CGPointMake(250, 10)), nullptr);
}

TEST_F(HitTest, ModelValuesCountNotPresentedOnes)
{
    // The model frame becomes (100, 100)-(200, 200) at once. So (190, 190) already hits the child,
    // and (60, 60), inside the old frame, no longer does.
    UIView::animate(1.0, 0, UIViewAnimationOptionAllowUserInteraction, [&] { child->setCenter(CGPointMake(150, 150)); });
    runUntil(0.1); // still shown near (100, 100), but the model is at (150, 150)
    EXPECT_EQ(root->hitTest(CGPointMake(190, 190)), child.get());
    EXPECT_EQ(root->hitTest(CGPointMake(60, 60)), root.get());
}

TEST_F(HitTest, AnimationWithoutUserInteractionBlocksTouchesUntilItEnds)
{
    // Half a second of delay and half a second of animation end at 1.0, which is why touches are
    // still blocked at 0.99.
    UIView::animate(0.5, 0.5, 0, [&] { child->setAlpha(0.5); });
    EXPECT_EQ(hit(), root.get()); // during the delay as well
    runUntil(0.99);
    EXPECT_EQ(hit(), root.get());
    runUntil(1.0);
    EXPECT_EQ(hit(), child.get());

    UIView::animate(0.5, 0, UIViewAnimationOptionAllowUserInteraction, [&] { child->setAlpha(1); });
    EXPECT_EQ(hit(), child.get());
}

TEST_F(HitTest, LabelsTakeNoTouchesByDefault)
{
    auto label = rt::create<UILabel>();
    label->setFrame(CGRectMake(0, 0, 100, 100));
    child->addSubview(label.get());
    EXPECT_EQ(hit(), child.get());
    label->setUserInteractionEnabled(true);
    EXPECT_EQ(hit(), label.get());
}

} // namespace
