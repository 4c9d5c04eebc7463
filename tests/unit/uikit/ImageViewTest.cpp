/*
 * Checks where UIImageView places its image within its bounds, when it draws the image as a
 * template and which tint it then uses, and how it starts out when made from an image. Some calls
 * go straight to the C++ methods and others through the message-sending runtime, so both ways in
 * are covered.
 */
#include <runtime/MessageSend.h>
#include <uikit/UIImageView.h>

#include "ProcessFixture.h"

namespace {

// An image of 40 x 20 points (80 x 40 pixels at scale 2).
rt::Ref<UIImage> wideImage(UIImageRenderingMode mode = UIImageRenderingModeAutomatic)
{
    return rt::make<UIImage>(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 40), 2.0, mode);
}

using ImageView = ProcessTest;

TEST_F(ImageView, ContentModePlacesTheImageInTheBounds)
{
    struct Case {
        UIViewContentMode mode;
        CGRect expected; // in bounds of 100 x 100
    };
    // The image is 40 x 20. Fit takes the smaller scale, 100 / 40 = 2.5, giving 100 x 50 with (100
    // - 50) / 2 = 25 above. Fill takes the larger, 100 / 20 = 5, giving 200 x 100 with 50 cut off
    // at either side. Centre keeps the size: (100 - 40) / 2 = 30 and (100 - 20) / 2 = 40.
    const Case cases[] = {
        {UIViewContentModeScaleToFill, CGRectMake(0, 0, 100, 100)},
        {UIViewContentModeScaleAspectFit, CGRectMake(0, 25, 100, 50)},
        {UIViewContentModeScaleAspectFill, CGRectMake(-50, 0, 200, 100)},
        {UIViewContentModeCenter, CGRectMake(30, 40, 40, 20)},
        {99, CGRectMake(0, 0, 100, 100)}, // unknown: scale to fill
    };
    auto view = rt::create<UIImageView>();
    // The origin of (10, 10) must not appear in the results, since imageRect is relative to the
    // view's own bounds.
    view->setFrame(CGRectMake(10, 10, 100, 100));
    view->setImage(wideImage().get());
    for (const auto& c : cases) {
        rt::send<void>(view.get(), DW_SEL("setContentMode:"), c.mode);
        EXPECT_EQ(view->imageRect(), c.expected) << "mode " << c.mode;
    }
}

TEST_F(ImageView, WithoutAnImageThereIsNothingToPlace)
{
    auto view = rt::create<UIImageView>();
    view->setFrame(CGRectMake(0, 0, 100, 100));
    view->setContentMode(UIViewContentModeScaleAspectFit);
    EXPECT_EQ(view->imageRect().size, CGSizeMake(0, 0));
    // An image object without pixels counts as no image, so its zero size never reaches the
    // scaling.
    view->setImage(rt::make<UIImage>().get()); // no pixels
    EXPECT_EQ(view->imageRect().size, CGSizeMake(0, 0));
    EXPECT_FALSE(view->drawsAsTemplate());
}

TEST_F(ImageView, TemplateImagesUseTheNearestTintColour)
{
    auto parent = rt::create<UIView>();
    auto view = rt::create<UIImageView>();
    parent->addSubview(view.get());
    view->setImage(wideImage(UIImageRenderingModeAlwaysTemplate).get());
    EXPECT_TRUE(view->drawsAsTemplate());
    // Green must not be the starting tint, or the last check below would prove nothing.
    EXPECT_FALSE(view->effectiveTintColor()->isEqual(UIColor::greenColor().get())); // platform default
    // The view has no tint of its own yet, so it takes its parent's; once it is given one, that
    // wins over the parent's red.
    parent->setTintColor(UIColor::redColor().get());
    EXPECT_TRUE(view->effectiveTintColor()->isEqual(UIColor::redColor().get()));
    rt::send<void>(view.get(), DW_SEL("setTintColor:"), static_cast<id>(UIColor::greenColor().get()));
    EXPECT_TRUE(view->effectiveTintColor()->isEqual(UIColor::greenColor().get()));
}

TEST_F(ImageView, InitWithImageTakesTheImagesSizeAndTouchesPassThrough)
{
    auto image = wideImage();
    // Made by alloc and init through the runtime, so the result is an untyped object and the cast
    // confirms its class.
    Id made = rt::send<Id>(rt::send<Id>(UIImageView::class_(), DW_SEL("alloc")), DW_SEL("initWithImage:"), static_cast<id>(image.get()));
    auto* view = dynamic_cast<UIImageView*>(made.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->image(), image.get());
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 40, 20));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    EXPECT_EQ(rt::send<Id>(view, DW_SEL("image")).get(), image.get());
}

} // namespace
