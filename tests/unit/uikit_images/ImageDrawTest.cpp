#include "ImageFixtures.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include <uikit/UIGraphics.h>

namespace {

using namespace images;
using Pixel = std::array<uint8_t, 4>; // premultiplied blue, green, red, alpha

// The icon-colour recipe: the whole image drawn into one pixel, the bytes read back.
Pixel averageOf(const UIImage* image)
{
    UIGraphicsBeginImageContext(CGSizeMake(1, 1));
    CGContextSetInterpolationQuality(UIGraphicsGetCurrentContext(), kCGInterpolationMedium);
    image->drawInRect(CGRectMake(0, 0, 1, 1), kCGBlendModeCopy, 1.0);
    Pixel p{};
    std::memcpy(p.data(), CGBitmapContextGetData(UIGraphicsGetCurrentContext()), 4);
    UIGraphicsEndImageContext();
    return p;
}

void expectNear(const Pixel& got, const Pixel& want, int tolerance)
{
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c;
}

TEST(AverageColour, OnePixelDrawAtMediumQualityIsThePremultipliedMean)
{
    auto solid = drawnImage(40, 40, 1, [](cairo_t* cr) { fillRect(cr, 0, 0, 40, 40, 0x33 / 255.0, 0x99 / 255.0, 0xcc / 255.0); });
    EXPECT_EQ(averageOf(solid.get()), (Pixel{0xcc, 0x99, 0x33, 0xff}));

    // Transparency darkens: half clear, half red averages to half-intensity red at half alpha.
    auto halfRed = drawnImage(40, 40, 1, [](cairo_t* cr) { fillRect(cr, 20, 0, 20, 40, 1, 0, 0); });
    expectNear(averageOf(halfRed.get()), {0, 0, 128, 128}, 1);

    // An icon-sized image whose centre is not its mean: a third blue on top, yellow below.
    auto icon = drawnImage(180, 180, 1, [](cairo_t* cr) {
        fillRect(cr, 0, 0, 180, 60, 0, 0, 1);
        fillRect(cr, 0, 60, 180, 120, 1, 1, 0);
    });
    expectNear(averageOf(icon.get()), {85, 170, 170, 255}, 1);

    // The same at the image's own scale of 3: points, not pixels, do not change the mean.
    auto icon3x = drawnImage(180, 180, 3, [](cairo_t* cr) {
        fillRect(cr, 0, 0, 180, 60, 0, 0, 1);
        fillRect(cr, 0, 60, 180, 120, 1, 1, 0);
    });
    expectNear(averageOf(icon3x.get()), {85, 170, 170, 255}, 1);

    // Wide rows are summed in blocks; 1000 columns leave a remainder of every block size.
    auto banner = drawnImage(1000, 3, 1, [](cairo_t* cr) {
        fillRect(cr, 0, 0, 333, 3, 102 / 255.0, 0, 0);
        fillRect(cr, 333, 0, 667, 3, 0, 153 / 255.0, 0);
    });
    expectNear(averageOf(banner.get()), {0, 102, 34, 255}, 1);
}

TEST(ImageDrawing, MediumQualityAveragesEachDestinationPixelsOwnArea)
{
    // 3 × 3 blocks of 60 pixels, each its own grey.
    auto blocks = drawnImage(180, 180, 1, [](cairo_t* cr) {
        for (int by = 0; by < 3; ++by)
            for (int bx = 0; bx < 3; ++bx)
                fillRect(cr, bx * 60, by * 60, 60, 60, (by * 3 + bx) * 30 / 255.0, 0, 0);
    });
    // 100 columns, 40 black then 60 white: the middle of three pixels covers columns 33⅓ to
    // 66⅔, a fifth of them black.
    auto split = drawnImage(100, 100, 1, [](cairo_t* cr) {
        fillRect(cr, 0, 0, 40, 100, 0, 0, 0);
        fillRect(cr, 40, 0, 60, 100, 1, 1, 1);
    });
    UIGraphicsBeginImageContext(CGSizeMake(3, 3));
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    CGContextSetInterpolationQuality(ctx, kCGInterpolationMedium);
    blocks->drawInRect(CGRectMake(0, 0, 3, 3), kCGBlendModeCopy, 1);
    auto first = UIGraphicsGetImageFromCurrentImageContext();
    split->drawInRect(CGRectMake(0, 0, 3, 3), kCGBlendModeCopy, 1);
    auto second = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();

    for (int by = 0; by < 3; ++by)
        for (int bx = 0; bx < 3; ++bx)
            EXPECT_EQ(pixelAt(first->surface(), bx, by), (Pixel{0, 0, static_cast<uint8_t>((by * 3 + bx) * 30), 255}));
    expectNear(pixelAt(second->surface(), 0, 1), {0, 0, 0, 255}, 0);
    expectNear(pixelAt(second->surface(), 1, 1), {204, 204, 204, 255}, 1);
    expectNear(pixelAt(second->surface(), 2, 1), {255, 255, 255, 255}, 0);
}

TEST(ImageDrawing, DrawsUprightIntoItsRectangleOnly)
{
    // Top left red, top right green, bottom left blue, bottom right white; 2 pixels at @2x.
    auto quad = drawnImage(2, 2, 2, [](cairo_t* cr) {
        fillRect(cr, 0, 0, 1, 1, 1, 0, 0);
        fillRect(cr, 1, 0, 1, 1, 0, 1, 0);
        fillRect(cr, 0, 1, 1, 1, 0, 0, 1);
        fillRect(cr, 1, 1, 1, 1, 1, 1, 1);
    });
    for (CGInterpolationQuality q : {kCGInterpolationNone, kCGInterpolationMedium, kCGInterpolationHigh}) {
        SCOPED_TRACE(q);
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(2, 2), false, 2); // 4 × 4 pixels
        CGContextSetInterpolationQuality(UIGraphicsGetCurrentContext(), q);
        quad->drawInRect(CGRectMake(1, 1, 1, 1)); // the bottom-right 2 × 2 pixels
        auto out = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(pixelAt(out->surface(), 2, 2), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(pixelAt(out->surface(), 3, 2), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(pixelAt(out->surface(), 2, 3), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(pixelAt(out->surface(), 3, 3), (Pixel{255, 255, 255, 255}));
        EXPECT_EQ(pixelAt(out->surface(), 1, 1), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(pixelAt(out->surface(), 3, 1), (Pixel{0, 0, 0, 0}));
    }
}

TEST(ImageDrawing, CopyReplacesTheDestinationAndNormalCompositesOver)
{
    auto clear = drawnImage(4, 4, 1, [](cairo_t*) {});
    auto red = drawnImage(4, 4, 1, [](cairo_t* cr) { fillRect(cr, 0, 0, 4, 4, 1, 0, 0); });
    const struct {
        const char* name;
        const UIImage* image;
        CGBlendMode mode;
        double alpha;
        Pixel want;
    } cases[] = {
        {"copy clear", clear.get(), kCGBlendModeCopy, 1, {0, 0, 0, 0}},
        {"normal clear", clear.get(), kCGBlendModeNormal, 1, {255, 0, 0, 255}},
        {"copy red at half alpha", red.get(), kCGBlendModeCopy, 0.5, {0, 0, 128, 128}},
        {"normal red at half alpha", red.get(), kCGBlendModeNormal, 0.5, {127, 0, 128, 255}},
        {"normal red", red.get(), kCGBlendModeNormal, 1, {0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIGraphicsBeginImageContext(CGSizeMake(2, 2));
        cairo_t* cr = UIGraphicsGetCurrentContext()->cairo();
        fillRect(cr, 0, 0, 2, 2, 0, 0, 1); // opaque blue underneath
        rt::send<void>(const_cast<UIImage*>(c.image), DW_SEL("drawInRect:blendMode:alpha:"), CGRectMake(0, 0, 2, 2), c.mode, c.alpha);
        Pixel p{};
        std::memcpy(p.data(), CGBitmapContextGetData(UIGraphicsGetCurrentContext()), 4);
        UIGraphicsEndImageContext();
        expectNear(p, c.want, 1);
    }
}

TEST(ImageDrawing, DegenerateDrawsChangeNothingAndLeaveTheContextUsable)
{
    auto red = drawnImage(4, 4, 1, [](cairo_t* cr) { fillRect(cr, 0, 0, 4, 4, 1, 0, 0); });
    ASSERT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    red->drawInRect(CGRectMake(0, 0, 1, 1), kCGBlendModeCopy, 1); // no context: nothing to do

    UIGraphicsBeginImageContext(CGSizeMake(1, 1));
    for (CGRect r : {CGRectMake(0, 0, 0, 1), CGRectMake(0, 0, 1e-300, 1), CGRectMake(0, 0, 1, std::nan("")), CGRectMake(std::numeric_limits<double>::infinity(), 0, 1, 1)})
        red->drawInRect(r, kCGBlendModeCopy, 1);
    rt::make<UIImage>()->drawInRect(CGRectMake(0, 0, 1, 1), kCGBlendModeCopy, 1); // an image without pixels
    const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(UIGraphicsGetCurrentContext()));
    EXPECT_EQ((Pixel{bytes[0], bytes[1], bytes[2], bytes[3]}), (Pixel{0, 0, 0, 0}));
    red->drawInRect(CGRectMake(0, 0, 1, 1), kCGBlendModeCopy, 1);
    bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(UIGraphicsGetCurrentContext()));
    EXPECT_EQ((Pixel{bytes[0], bytes[1], bytes[2], bytes[3]}), (Pixel{0, 0, 255, 255}));
    UIGraphicsEndImageContext();
}

// An image whose pixels are drawn on first use, counting how often they are.
rt::Ref<UIImage> deferredRed(int& draws, int width = 4, int height = 2)
{
    return UIImage::imageDrawnOnFirstUse(4, 2, 2, [&draws, width, height] {
        ++draws;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(s);
        fillRect(cr, 0, 0, width, height, 1, 0, 0);
        cairo_destroy(cr);
        return s;
    });
}

TEST(ImageDrawnOnFirstUse, KnowsItsSizeAtOnceAndDrawsOnceWhenItsPixelsAreFirstRead)
{
    int draws = 0;
    auto image = deferredRed(draws);
    EXPECT_EQ(image->size(), CGSizeMake(2, 1));
    EXPECT_EQ(rt::send<CGSize>(image, DW_SEL("size")), CGSizeMake(2, 1));
    auto templ = image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(templ->size(), CGSizeMake(2, 1));
    EXPECT_EQ(templ->scale(), 2.0);
    EXPECT_EQ(draws, 0); // made, measured and derived: nothing drawn yet

    expectNear(averageOf(templ.get()), {0, 0, 255, 255}, 1); // the derived image's first use draws
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(image->surface(), templ->surface()); // one drawing for both
    EXPECT_EQ(pixelAt(image->surface(), 3, 1), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(image->imageWithRenderingMode(UIImageRenderingModeAutomatic)->surface(), image->surface());
    EXPECT_EQ(draws, 1);
}

TEST(ImageDrawnOnFirstUse, RefusesNoSizeAndPixelsOfAnotherSize)
{
    auto onePixel = [] { return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1); };
    EXPECT_THROW(UIImage::imageDrawnOnFirstUse(0, 1, 1, onePixel), std::logic_error);
    EXPECT_THROW(UIImage::imageDrawnOnFirstUse(1, -1, 1, onePixel), std::logic_error);
    EXPECT_THROW(UIImage::imageDrawnOnFirstUse(1, 1, 1, nullptr), std::logic_error);
    int draws = 0;
    auto wrong = deferredRed(draws, 4, 3);
    EXPECT_THROW(wrong->surface(), std::logic_error);
    EXPECT_THROW(wrong->surface(), std::logic_error); // and again: never pixels of the wrong size
    EXPECT_EQ(draws, 2);
}

// A drawing made at any size: drawn at the size asked for when that is smaller than its own in
// both directions, once per size, its own pixels for any other size or for a plain image.
TEST(ImageDrawnAtAnySize, DrawsSmallerSizesOnDemandAndKeepsThem)
{
    std::vector<std::pair<int, int>> drawn;
    auto image = UIImage::imageDrawnAtAnySize(40, 20, 2, [&drawn](int w, int h) {
        drawn.emplace_back(w, h);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        fillRect(cr, 0, 0, w, h, 0, 1, 0);
        cairo_destroy(cr);
        return s;
    });
    EXPECT_EQ(image->size(), CGSizeMake(20, 10));
    EXPECT_TRUE(image->hasPixels());
    EXPECT_TRUE(drawn.empty());

    cairo_surface_t* small = image->pixelsAtSize(10, 5);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(small), 10);
    EXPECT_EQ(pixelAt(small, 9, 4), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(image->pixelsAtSize(10, 5), small); // kept
    struct Case {
        int w, h;
    };
    for (Case c : {Case{40, 20}, Case{50, 5}, Case{10, 30}, Case{0, 5}}) // not smaller in both: its own pixels
        EXPECT_EQ(image->pixelsAtSize(c.w, c.h), image->surface()) << c.w << " x " << c.h;
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{10, 5}, {40, 20}}));

    int draws = 0;
    auto plain = deferredRed(draws);
    EXPECT_EQ(plain->pixelsAtSize(2, 1), plain->surface()); // a picture, not a drawing: never redrawn
    EXPECT_EQ(draws, 1);

    auto wrong = UIImage::imageDrawnAtAnySize(8, 8, 1, [](int, int) { return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 3); });
    EXPECT_THROW(wrong->pixelsAtSize(4, 4), std::logic_error);
}

} // namespace
