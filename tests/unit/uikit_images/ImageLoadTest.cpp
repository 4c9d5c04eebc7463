/*
 * Each test encodes a PNG in memory, sometimes damages its bytes, writes it under the device root
 * with put(), and loads it back by device path to check pixels, size, scale or a nil result. The
 * fixture makes a fresh device current before each test and deletes its folder afterwards, so
 * put() and the loads work only inside a test body. Pixels are compared in the premultiplied
 * layout that pixelAt() reads from the cairo surface. One test also checks the error code and
 * message from load().
 */
#include "ImageFixtures.h"

#include <cerrno>

#include <foundation/NSString.h>

namespace {

using namespace images;
using Pixel = std::array<uint8_t, 4>; // premultiplied blue, green, red, alpha

class ImageLoad : public DeviceFolder {};

// One encoding and the pixels it must decode to. The expected list may be partial: the interlaced
// case checks three of its nine pixels.
struct FormatCase {
    const char* name;
    PngSpec png;
    std::vector<std::pair<std::array<int, 2>, Pixel>> expected; // (x, y) → bytes
};

TEST_F(ImageLoad, EveryPngFormatBecomesPremultipliedBlueGreenRedAlpha)
{
    // Colours are scaled by alpha and reordered: grey 200 at alpha 51 becomes 200 * 51 / 255 = 40
    // in all three channels. The palette case gives an alpha for entry 0 alone, so entry 1 must
    // come out opaque. Sixteen-bit 0x8080 must become 128. The interlaced samples are listed in
    // plain row order, since libpng splits them into passes, so (2, 1) is sample 1 * 3 + 2 = 5,
    // which is 50.
    const FormatCase cases[] = {
        {"rgba8", {2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, {255, 0, 0, 128, 10, 20, 30, 255}},
         {{{0, 0}, {0, 0, 128, 128}}, {{1, 0}, {30, 20, 10, 255}}}},
        {"rgb8", {1, 1, 8, PNG_COLOR_TYPE_RGB, false, {10, 20, 30}}, {{{0, 0}, {30, 20, 10, 255}}}},
        {"grey8", {1, 1, 8, PNG_COLOR_TYPE_GRAY, false, {77}}, {{{0, 0}, {77, 77, 77, 255}}}},
        {"grey-alpha8", {2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {200, 0, 200, 51}},
         {{{0, 0}, {0, 0, 0, 0}}, {{1, 0}, {40, 40, 40, 51}}}},
        {"grey1", {8, 1, 1, PNG_COLOR_TYPE_GRAY, false, {0b10100000}}, {{{0, 0}, {255, 255, 255, 255}}, {{1, 0}, {0, 0, 0, 255}}}},
        {"palette-with-alpha", {2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {0, 1}, {{255, 0, 0}, {0, 0, 255}}, {51}},
         {{{0, 0}, {0, 0, 51, 51}}, {{1, 0}, {255, 0, 0, 255}}}},
        {"rgba16", {1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, {0xff, 0xff, 0x80, 0x80, 0, 0, 0xff, 0xff}}, {{{0, 0}, {0, 128, 255, 255}}}},
        {"interlaced", {3, 3, 8, PNG_COLOR_TYPE_GRAY, true, {0, 10, 20, 30, 40, 50, 60, 70, 80}},
         {{{0, 0}, {0, 0, 0, 255}}, {{2, 1}, {50, 50, 50, 255}}, {{1, 2}, {70, 70, 70, 255}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(std::string("/Library/") + c.name + ".png", encode(c.png));
        auto image = UIImage::imageWithContentsOfFile(std::string("/Library/") + c.name + ".png");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(cairo_image_surface_get_format(image->surface()), CAIRO_FORMAT_ARGB32);
        // None of the case names carries a scale suffix, so points equal pixels here.
        EXPECT_EQ(image->size(), CGSizeMake(c.png.width, c.png.height));
        for (const auto& [at, bytes] : c.expected)
            EXPECT_EQ(pixelAt(image->surface(), at[0], at[1]), bytes) << "at " << at[0] << "," << at[1];
    }
}

TEST_F(ImageLoad, ScaleSuffixOfTheFileNameSetsScaleAndPointSize)
{
    // The same 6 by 3 pixels are divided by the scale: at 2 they measure 3 by 1.5 points, at 3
    // they measure 2 by 1. A longer ending such as @2xl is no suffix and leaves the scale at 1,
    // while @3x counts even without a file extension.
    const struct {
        const char* path;
        double scale;
        CGSize size;
    } cases[] = {
        {"/Library/bolt.png", 1, {6, 3}},
        {"/Library/bolt@2x.png", 2, {3, 1.5}},
        {"/Library/bolt@3x.png", 3, {2, 1}},
        {"/Library/bolt@2xl.png", 1, {6, 3}},
        {"/Library/bolt@3x", 3, {2, 1}},
    };
    const Bytes png = solidPng(6, 3, {255, 255, 255, 255});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        put(c.path, png);
        auto image = UIImage::imageWithContentsOfFile(c.path);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size(), c.size);
    }
}

TEST_F(ImageLoad, AnythingButOneCompleteWellFormedPngGivesNil)
{
    const Bytes good = solidPng(8, 8, {1, 2, 3, 255});
    // Keeps the first n bytes; n must not exceed the size of the good file.
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
    Bytes badChecksum = good;
    badChecksum[good.size() / 2] ^= 0x40; // inside the compressed pixels
    // The cut points follow the PNG layout: 8 bytes of signature, then a header chunk of 25 that
    // ends at 33. The end chunk is the last 12 bytes, so cutting 12 removes it whole and cutting 1
    // damages only its checksum. The declared sizes carry a correct checksum, so it is the size
    // itself that must be refused.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '\n'}},
        {"signature-only", cut(8)},
        {"cut-in-header", cut(20)},
        {"cut-after-header", cut(33)},
        {"cut-in-pixels", cut(good.size() / 2)},
        {"no-end-chunk", cut(good.size() - 12)},
        {"cut-in-end-chunk", cut(good.size() - 1)},
        {"bad-pixel-checksum", badChecksum},
        {"declared-100000-square", withDeclaredSize(good, 100000, 100000)},
        {"declared-zero-wide", withDeclaredSize(good, 0, 8)},
    };
    // The comma runs put() first and then passes the path on. Loading the undamaged file shows
    // that the failures below come from the damage and not from the setup.
    ASSERT_NE(UIImage::imageWithContentsOfFile((put("/Library/good.png", good), "/Library/good.png")), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/Library/") + c.name + ".png";
        put(path, c.bytes);
        EXPECT_EQ(UIImage::imageWithContentsOfFile(path), nullptr);
    }
    std::filesystem::create_directories(platform::Device::current().root() / "Library/folder.png");
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/Library/folder.png"), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/Library/missing.png"), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile(""), nullptr);
    // The cast selects the overload that takes an NSString.
    EXPECT_EQ(UIImage::imageWithContentsOfFile(static_cast<const NSString*>(nullptr)), nullptr);

    // load() says which.
    const struct {
        // These rows reuse text.png and folder.png made above, so they must run after them. No
        // file outside.png is created, yet the expected code is EXDEV and not ENOENT: leaving the
        // device is reported ahead of a missing file.
        const char* path;
        int code;
        const char* message;
    } why[] = {
        {"/Library/missing.png", ENOENT, "/Library/missing.png: No such file or directory"},
        {"/Library/folder.png", EINVAL, "/Library/folder.png: not a regular file"},
        {"/Library/text.png", EILSEQ, "/Library/text.png: not a PNG picture of at most 16777216 pixels"},
        {"/../outside.png", EXDEV, "/../outside.png: outside the device"},
        {"", EINVAL, "no file name"},
    };
    for (const auto& c : why) {
        const auto loaded = UIImage::load(c.path);
        ASSERT_FALSE(loaded) << c.path;
        EXPECT_EQ(loaded.error().code, c.code) << c.path;
        EXPECT_EQ(loaded.error().message, c.message);
    }
    EXPECT_TRUE(UIImage::load("/Library/good.png"));
}

TEST_F(ImageLoad, PixelCountIsCappedOnCompleteFilesToo)
{
    // One-bit grey keeps the files small while the pixel counts are large.
    auto greyPng = [](uint32_t w, uint32_t h) {
        // Eight pixels share a byte and each row is rounded up to whole bytes: 4096 pixels take
        // 512 bytes, 4097 take 513. All bits set means white.
        PngSpec s(w, h, 1, PNG_COLOR_TYPE_GRAY);
        s.rows.assign(size_t((w + 7) / 8) * h, 0xff);
        return encode(s);
    };
    // Ties the two sizes below to the limit: 4096 by 4096 is exactly 16777216 pixels, and one more
    // column goes over it. If the limit changes, this stops the build until the sizes are chosen
    // again.
    static_assert(CGContext::kMaxPixels == 4096 * 4096);
    put("/Library/at-cap.png", greyPng(4096, 4096));
    put("/Library/over-cap.png", greyPng(4097, 4096));
    auto atCap = UIImage::imageWithContentsOfFile("/Library/at-cap.png");
    ASSERT_NE(atCap, nullptr);
    // The last pixel shows that decoding reached the end of the picture.
    EXPECT_EQ(pixelAt(atCap->surface(), 4095, 4095), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/Library/over-cap.png"), nullptr);
}

TEST_F(ImageLoad, PathsNeverLeaveTheDeviceFolder)
{
    const Bytes png = solidPng(2, 2, {0, 255, 0, 255});
    // The target exists and is a valid PNG, so a nil result below cannot be blamed on a missing or
    // broken file.
    std::ofstream(outside / "secret.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // create_symlink does not make parent folders, so Library has to exist first.
    std::filesystem::create_directories(platform::Device::current().root() / "Library");
    std::filesystem::create_symlink(outside / "secret.png", platform::Device::current().root() / "Library/link.png");
    put("/Library/inside.png", png);

    EXPECT_NE(UIImage::imageWithContentsOfFile("/Library/inside.png"), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/../outside/secret.png"), nullptr);
    // The first pair of dots only cancels Library; the second one steps above the root. The link
    // case below has no dots at all and leaves the device only once the link is followed.
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/Library/../../outside/secret.png"), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/Library/link.png"), nullptr);
}

TEST_F(ImageLoad, TemplateModeMakesANewImageOnTheSamePixels)
{
    put("/Library/bolt@2x.png", solidPng(4, 4, {255, 255, 255, 255}));
    // Goes through selectors instead of C++ calls, so the registered methods are tested as well.
    auto original = rt::sendAs<UIImage>(UIImage::class_(), DW_SEL("imageWithContentsOfFile:"), NSString::make("/Library/bolt@2x.png"));
    ASSERT_NE(original, nullptr);
    auto templ = rt::sendAs<UIImage>(original, DW_SEL("imageWithRenderingMode:"), UIImageRenderingModeAlwaysTemplate);
    ASSERT_NE(templ, nullptr);
    EXPECT_NE(templ.get(), original.get());
    EXPECT_EQ(templ->surface(), original->surface());
    EXPECT_EQ(rt::send<long>(templ, DW_SEL("renderingMode")), UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(rt::send<CGSize>(templ, DW_SEL("size")), CGSizeMake(2, 2));
    EXPECT_EQ(rt::send<double>(templ, DW_SEL("scale")), 2.0);
    EXPECT_EQ(original->renderingMode(), UIImageRenderingModeAutomatic);
    // An unknown mode falls back to automatic; it does not keep the template mode of the receiver.
    EXPECT_EQ(templ->imageWithRenderingMode(99)->renderingMode(), UIImageRenderingModeAutomatic);
    // The shared pixels outlive the image they were loaded for.
    cairo_surface_t* shared = original->surface();
    // The plain pointer holds no reference of its own, so templ must stay alive until the pixel is
    // read.
    original = nullptr;
    EXPECT_EQ(pixelAt(shared, 3, 3), (Pixel{255, 255, 255, 255}));
}

} // namespace
