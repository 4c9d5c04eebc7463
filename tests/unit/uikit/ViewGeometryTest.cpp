/*
 * Checks how a view's frame, bounds, centre and transform depend on one another, and how points
 * convert between views. The frame is derived from the other three, so setting it under a
 * transform works back to the bounds. The last test reads the same values through messages, which
 * must agree with the C++ calls.
 */
#include <type_traits>

#include <runtime/MessageSend.h>
#include <uikit/UIView.h>

#include "ProcessFixture.h"

// Views, colours and the rest are made through rt::make or rt::create only.
static_assert(!std::is_default_constructible_v<UIView>);
static_assert(!std::is_constructible_v<UIColor, double, double, double, double>);

namespace {

using ViewGeometry = ProcessTest;

void expectRect(CGRect r, double x, double y, double w, double h)
{
    EXPECT_DOUBLE_EQ(r.origin.x, x);
    EXPECT_DOUBLE_EQ(r.origin.y, y);
    EXPECT_DOUBLE_EQ(r.size.width, w);
    EXPECT_DOUBLE_EQ(r.size.height, h);
}

TEST_F(ViewGeometry, ScaleTransformScalesTheFrameAroundTheCentre)
{
    auto v = rt::create<UIView>();
    v->setFrame(CGRectMake(10, 20, 100, 50));
    v->setTransform(CGAffineTransformMakeScale(0.5, 2));
    // The centre (60, 45) stays put: the width is 100 * 0.5 = 50, so x is 60 - 25 = 35, and the
    // height is 50 * 2 = 100, so y is 45 - 50 = -5.
    expectRect(v->frame(), 35, -5, 50, 100);
    expectRect(v->bounds(), 0, 0, 100, 50); // bounds are untransformed
    EXPECT_EQ(v->center(), CGPointMake(60, 45));
}

TEST_F(ViewGeometry, SetFrameUnderAScaleKeepsTheTransformAndSizesTheBounds)
{
    auto v = rt::create<UIView>();
    v->setTransform(CGAffineTransformMakeScale(2, 4));
    v->setFrame(CGRectMake(0, 0, 80, 80));
    expectRect(v->frame(), 0, 0, 80, 80);
    // The requested frame divided by the scale: 80 / 2 = 40 wide and 80 / 4 = 20 high.
    expectRect(v->bounds(), 0, 0, 40, 20);
    EXPECT_EQ(v->transform(), CGAffineTransformMakeScale(2, 4));
}

TEST_F(ViewGeometry, PointsConvertThroughScaledAndOffsetAncestors)
{
    auto root = rt::create<UIView>();
    root->setFrame(CGRectMake(0, 0, 400, 400));
    auto parent = rt::create<UIView>();
    parent->setFrame(CGRectMake(100, 100, 100, 100));
    parent->setTransform(CGAffineTransformMakeScale(2, 2)); // now covers (50, 50)-(250, 250)
    root->addSubview(parent.get());
    auto child = rt::create<UIView>();
    child->setFrame(CGRectMake(10, 20, 30, 30));
    parent->addSubview(child.get());

    CGPoint inRoot = child->convertPointToView(CGPointMake(5, 5), root.get());
    // The child's origin (10, 20) plus the point (5, 5) is (15, 25) in the parent, which is
    // doubled and then offset by the parent's visible corner, giving (80, 100).
    EXPECT_DOUBLE_EQ(inRoot.x, 50 + 2 * 15);
    EXPECT_DOUBLE_EQ(inRoot.y, 50 + 2 * 25);
    // The way back undoes the offset and then the scale: (80 - 50) / 2 - 10 = 5.
    CGPoint back = child->convertPointFromView(inRoot, root.get());
    EXPECT_NEAR(back.x, 5, 1e-9);
    EXPECT_NEAR(back.y, 5, 1e-9);
}

TEST_F(ViewGeometry, RunTimeFrameAndBoundsMatchTheCxxValues)
{
    auto v = rt::create<UIView>();
    rt::send<void>(v.get(), DW_SEL("setFrame:"), CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(rt::send<CGRect>(v.get(), DW_SEL("frame")), CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(rt::send<CGRect>(v.get(), DW_SEL("bounds")), CGRectMake(0, 0, 3, 4));
    EXPECT_EQ(rt::send<CGRect>(nullptr, DW_SEL("frame")), CGRectZero); // nil answers an empty frame
}

} // namespace
