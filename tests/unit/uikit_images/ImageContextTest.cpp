/*
 * Checks the stack of image contexts: the bitmap each one gets, how contexts nest, and the image
 * taken from one. Beginning a context puts it on top as the current one, and ending it brings back
 * the one below. No fixture clears the stack between tests, so each test has to end what it
 * begins.
 */
#include "ImageFixtures.h"

#include <cmath>

#include <uikit/UIGraphics.h>

namespace {

using namespace images;
using Pixel = std::array<uint8_t, 4>;

TEST(ImageContext, BitmapHasCeilOfSizeTimesScalePixelsAndStartsTransparentOrOpaqueBlack)
{
    // Each side is the size times the scale, rounded up: 1.5 x 0.2 at scale 2 is 3 x 0.4, which
    // gives 3 x 1 pixels.
    const struct {
        CGSize size;
        bool opaque;
        double scale;
        size_t width, height;
        Pixel first;
    } cases[] = {
        {{1, 1}, false, 1, 1, 1, {0, 0, 0, 0}},
        {{20, 10}, true, 3, 60, 30, {0, 0, 0, 255}},
        {{1.5, 0.2}, false, 2, 3, 1, {0, 0, 0, 0}},
        {{2, 2}, false, 0, 6, 6, {0, 0, 0, 0}}, // 0: the screen's scale (3 by default)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        UIGraphicsBeginImageContextWithOptions(c.size, c.opaque, c.scale);
        CGContextRef ctx = UIGraphicsGetCurrentContext();
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(CGBitmapContextGetWidth(ctx), c.width);
        EXPECT_EQ(CGBitmapContextGetHeight(ctx), c.height);
        // A row may be padded for alignment, so its length has only a lower bound.
        EXPECT_GE(CGBitmapContextGetBytesPerRow(ctx), c.width * 4);
        const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(ctx));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ((Pixel{bytes[0], bytes[1], bytes[2], bytes[3]}), c.first);
        UIGraphicsEndImageContext();
    }
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(ImageContext, ContextsNestAndImpossibleSizesStillPairBeginWithEnd)
{
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    CGContextRef outer = UIGraphicsGetCurrentContext();
    ASSERT_NE(outer, nullptr);
    for (CGSize bad : {CGSizeMake(0, 4), CGSizeMake(-1, 1), CGSizeMake(std::nan(""), 1), CGSizeMake(1e9, 1e9), CGSizeMake(5000, 5000)}) {
        // A refused size still takes a place on the stack, with no context in it. Without that
        // place, the matching end would close the outer context instead.
        UIGraphicsBeginImageContext(bad);
        EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
        EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
        // Asking for the data of a null context is allowed and answers null.
        EXPECT_EQ(CGBitmapContextGetData(UIGraphicsGetCurrentContext()), nullptr);
        UIGraphicsEndImageContext();
        EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    }
    UIGraphicsBeginImageContext(CGSizeMake(2, 2));
    EXPECT_NE(UIGraphicsGetCurrentContext(), outer);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);

    // A pushed context is not ended by an image-context end, and the reverse.
    CGContext wrapped(outer->cairo());
    UIGraphicsPushContext(&wrapped);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), &wrapped);
    // An image comes only from an image context, even though the pushed one draws to the same
    // bitmap.
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
    // The first pop removes the wrapped context; the second finds an image context on top and
    // leaves it.
    UIGraphicsPopContext();
    UIGraphicsPopContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    UIGraphicsEndImageContext();
    UIGraphicsEndImageContext(); // one too many: nothing to end
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(ImageContext, ImageIsASnapshotAtTheContextsScale)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1.5, 1), false, 2);
    cairo_t* cr = UIGraphicsGetCurrentContext()->cairo();
    fillRect(cr, 0, 0, 1.5, 1, 1, 0, 0);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    // Painting green after the image was taken must not alter it, so the image needs its own copy
    // of the pixels.
    fillRect(cr, 0, 0, 1.5, 1, 0, 1, 0);
    UIGraphicsEndImageContext();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_EQ(image->size(), CGSizeMake(1.5, 1));
    // The bitmap is 3 x 2 pixels, so this is its last one. Bytes run blue, green, red, alpha,
    // which makes this opaque red.
    EXPECT_EQ(pixelAt(image->surface(), 2, 1), (Pixel{0, 0, 255, 255}));
}

} // namespace
