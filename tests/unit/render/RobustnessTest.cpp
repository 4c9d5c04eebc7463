/*
 * Draws small view trees that hold bad or awkward input and checks what comes out. Each test fills
 * a window, renders it through the fixture or render::Renderer, then inspects single pixels, the
 * whole buffer or the file read back. Spoilt geometry, absent pictures and unusable font sizes
 * must leave the rest of the screen as it was, unchanged state must give identical bytes, and a
 * path that cannot be written must raise an error naming it.
 */
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

#include <progress/CircularProgressView.h>
#include <uikit/UIFont.h>
#include <uikit/UIImagePNGReader.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIVisualEffectView.h>

#include "RenderFixture.h"

namespace {

using Robustness = RenderTest;

// Size and stride are compared first because memcmp then reads stride times height bytes from both
// buffers. Stride includes any padding at the end of a row, so the padding has to match too.
bool sameBytes(const render::Surface& a, const render::Surface& b)
{
    return a.width() == b.width() && a.height() == b.height() && a.stride() == b.stride() &&
           std::memcmp(a.data(), b.data(), static_cast<size_t>(a.stride()) * static_cast<size_t>(a.height())) == 0;
}

TEST_F(Robustness, BadGeometryDrawsNothingOrClampedAndNeverStopsTheDrawing)
{
    struct Case {
        const char* name;
        std::function<void(UIView&)> spoil;
        Rgba middle; // what the screen's middle shows afterwards
    };
    const Rgba blackScreen{0, 0, 0, 1}, redScreen{1, 0, 0, 1};
    // The view starts out covering 10 to 30 on both axes, with the probed pixel (20, 20) at its
    // centre. A negative size must draw nothing, although standardising that rect would give 10 to
    // 30 again. The tiny scale is not zero, but its determinant, 1e-300 squared, underflows to
    // zero in a double.
    const Case cases[] = {
        {"NaN frame", [](UIView& v) { v.setFrame(CGRectMake(std::nan(""), 0, std::nan(""), 10)); }, blackScreen},
        {"infinite centre", [](UIView& v) { v.setCenter({std::numeric_limits<double>::infinity(), 0}); }, blackScreen},
        {"zero size", [](UIView& v) { v.setFrame(CGRectMake(20, 20, 0, 0)); }, blackScreen},
        {"negative size", [](UIView& v) { v.setFrame(CGRectMake(30, 30, -20, -20)); }, blackScreen},
        {"huge frame", [](UIView& v) { v.setFrame(CGRectMake(-1e12, -1e12, 2e12, 2e12)); }, redScreen},
        {"huge scale", [](UIView& v) { v.setTransform(CGAffineTransformMakeScale(1e13, 1e13)); }, redScreen},
        {"zero scale", [](UIView& v) { v.setTransform(CGAffineTransformMakeScale(0, 0)); }, blackScreen},
        {"NaN transform", [](UIView& v) { v.setTransform({std::nan(""), 0, 0, 1, 0, 0}); }, blackScreen},
        {"tiny scale", [](UIView& v) { v.setTransform(CGAffineTransformMakeScale(1e-300, 1e-300)); }, blackScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWindow* w = window(UIColor::blackColor().get());
        auto bad = view(CGRectMake(10, 10, 20, 20), UIColor::redColor().get());
        bad->layer()->setCornerRadius(4);
        bad->setClipsToBounds(true);
        // Content of every kind inside the spoilt view.
        auto label = view<UILabel>(CGRectMake(0, 0, 20, 20));
        label->setText("text");
        bad->addSubview(label.get());
        auto ring = view<CircularProgressView>(CGRectMake(0, 0, 20, 20));
        ring->setProgress(0.5);
        bad->addSubview(ring.get());
        auto blur = view<UIVisualEffectView>(CGRectMake(0, 0, 20, 20));
        blur->setEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyleDark).get());
        bad->addSubview(blur.get());
        bad->setAlpha(0.99); // through a group as well
        // Spoilt last, once rounding, clipping, group alpha and children are set, so the bad
        // geometry applies to them together.
        c.spoil(*bad);
        w->addSubview(bad.get());
        // Drawn after the bad view: it still shows, so cairo is still drawing.
        w->addSubview(view(CGRectMake(0, 36, 4, 4), UIColor::greenColor().get()).get());
        // Declared ahead because ASSERT_NO_THROW runs its statement in a block of its own.
        render::Surface s;
        ASSERT_NO_THROW(s = render());
        // A cairo context that has met an error ignores later drawing, so the green square would
        // then be missing.
        EXPECT_RGB_NEAR(at(s, 2, 38), 0, 1, 0, 0.0);
        // Alpha 0.99 over black turns red 1 into 0.99; an expected black stays 0.
        EXPECT_RGB_NEAR(at(s, 20, 20), c.middle.r * 0.99, 0, 0, 0.02);
        // Keeps this case's views out of the next case's picture.
        w->setHidden(true);
    }
}

TEST_F(Robustness, MissingPicturesAndUnusableFontsDrawNothing)
{
    UIWindow* w = window(UIColor::blackColor().get());
    auto noImage = view<UIImageView>(CGRectMake(0, 0, 20, 20));
    auto emptyImage = view<UIImageView>(CGRectMake(20, 0, 20, 20));
    emptyImage->setImage(rt::make<UIImage>().get());
    auto hugeFont = view<UILabel>(CGRectMake(0, 20, 40, 20));
    hugeFont->setText("W");
    hugeFont->setTextColor(UIColor::whiteColor().get());
    hugeFont->setFont(UIFont::systemFontOfSize(1e9).get());
    // Shares its rect with the huge-font label, since neither may leave a mark; white on black
    // shows up any stray glyph.
    auto nanFont = view<UILabel>(CGRectMake(0, 20, 40, 20));
    nanFont->setText("W");
    nanFont->setTextColor(UIColor::whiteColor().get());
    nanFont->setFont(UIFont::systemFontOfSize(std::nan("")).get());
    for (UIView* v : std::initializer_list<UIView*>{noImage.get(), emptyImage.get(), hugeFont.get(), nanFont.get()})
        w->addSubview(v);
    auto s = render();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(s.pixel(x, y), 0xff000000u) << x << ", " << y;
}

TEST_F(Robustness, TheSameStateDrawsTheSameBytes)
{
    UIWindow* w = window(UIColor::colorWithRed(0.2, 0.3, 0.4, 1).get());
    auto label = view<UILabel>(CGRectMake(2, 2, 36, 14));
    label->setText("Same");
    label->setAlpha(0.7);
    w->addSubview(label.get());
    auto ring = view<CircularProgressView>(CGRectMake(4, 18, 18, 18));
    ring->setProgress(0.37);
    w->addSubview(ring.get());
    // Spans 10 to 35 on both axes, overlapping the label and the ring, so the blur has text and
    // arc edges to work on.
    auto blur = view<UIVisualEffectView>(CGRectMake(10, 10, 25, 25));
    blur->setEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyleLight).get());
    blur->setAlpha(0.8);
    w->addSubview(blur.get());
    // Nothing changes between the two calls, so a difference could only come from the drawing
    // itself.
    auto first = render();
    auto second = render();
    EXPECT_TRUE(sameBytes(first, second));
}

TEST_F(Robustness, APngIsWrittenWholeOrAnErrorNamesThePath)
{
    UIWindow* w = window(UIColor::blackColor().get());
    // Red covers the left 20 of 40 columns, so x = 5 must read back red and x = 35 black.
    w->addSubview(view(CGRectMake(0, 0, 20, 40), UIColor::redColor().get()).get());
    const auto good = root() / "screen.png";
    render::Renderer().writePng(good);
    // Closes the file even when an assertion leaves the test early; a null pointer is never passed
    // to fclose.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(good.c_str(), "rb"), &std::fclose);
    ASSERT_TRUE(file);
    render::Surface back(uikit::readPNG(file.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back.width(), 40);
    EXPECT_EQ(back.pixel(5, 5), 0xffff0000u);
    EXPECT_EQ(back.pixel(35, 5), 0xff000000u);

    // The first path lies in a directory that does not exist and the second is itself a directory,
    // so neither can be written as a file.
    for (const auto& bad : {root() / "missing" / "screen.png", root()}) {
        SCOPED_TRACE(bad.string());
        try {
            render::Renderer().writePng(bad);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
        }
    }
    // Nothing half-written beside the good file.
    for (const auto& entry : std::filesystem::directory_iterator(root()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

} // namespace
