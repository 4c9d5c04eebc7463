// Pictures as files: PNG bytes from a surface, and the one atomic writer they go through.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <render/PictureFile.h>
#include <render/PngEncoder.h>
#include <uikit/UIImagePNGReader.h>

#include "RenderFixture.h"

namespace {

using PictureFiles = RenderTest;

// A file that cannot be opened reads as an empty string, just as an empty file does, so a
// comparison with real contents also fails when the file is missing.
std::string bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in)
        bytes << in.rdbuf();
    return bytes.str();
}

// Looks at the names directly in the directory, not below it. The iterator leaves out "." and
// "..", so a hit is a real entry; the tests take a dot name as the trace of an unfinished write.
bool anyHiddenFiles(const std::filesystem::path& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("."))
            return true;
    return false;
}

render::Surface readBack(const std::string& png, const std::filesystem::path& scratch)
{
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // fopen reads the file.
    std::ofstream(scratch, std::ios::binary) << png;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(scratch.c_str(), "rb"), &std::fclose);
    // A file that did not open gives an empty surface, which the callers catch with ASSERT_TRUE;
    // unique_ptr does not call fclose on null.
    return file ? render::Surface(uikit::readPNG(file.get())) : render::Surface();
}

TEST_F(PictureFiles, APngKeepsEveryPixelAndStoresAlphaOnlyWhenThereIsSome)
{
    struct Case {
        uint32_t pixel;  // premultiplied 0xAARRGGBB
        char colourType; // IHDR: 2 RGB, 6 RGBA
    };
    for (Case c : {Case{0xff336699, 2}, Case{0x80402010, 6}, Case{0x00000000, 6}}) {
        SCOPED_TRACE(c.pixel);
        render::Surface s = render::Surface::create(7, 5); // an odd width: rows are padded in the surface
        auto* px = reinterpret_cast<uint32_t*>(s.mutableData());
        // A checkerboard that starts with opaque black: (0, 0) tells nothing about alpha, and (1,
        // 0) is the first pixel with the case's colour. The stride is in bytes, so it is divided
        // by 4 to step in pixels.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                px[y * s.stride() / 4 + x] = (x + y) % 2 ? c.pixel : 0xff000000u;
        s.markDirty();
        for (auto effort : {render::PngEncoder::Effort::Fastest, render::PngEncoder::Effort::Balanced, render::PngEncoder::Effort::Smallest}) {
            auto png = render::PngEncoder::encode(s.get(), effort);
            ASSERT_TRUE(png) << png.error().message;
            // Offset 25 is the 8 bytes of signature, 4 of chunk length, 4 of chunk type, 4 of
            // width, 4 of height and 1 of bit depth.
            EXPECT_EQ((*png)[25], c.colourType);
            render::Surface back = readBack(*png, root() / "back.png");
            ASSERT_TRUE(back);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x) {
                    const Rgba want = toRgba(s.pixel(x, y)), got = toRgba(back.pixel(x, y));
                    // PNG stores colours that are not premultiplied, so a translucent pixel is
                    // divided by its alpha and multiplied back, which may cost one step: red 0x40
                    // under alpha 0x80 becomes about 127.5 and has to be rounded.
                    EXPECT_NEAR(got.a, want.a, 1 / 255.0);
                    EXPECT_NEAR(got.r, want.r, 1 / 255.0);
                    EXPECT_NEAR(got.b, want.b, 1 / 255.0);
                }
            EXPECT_EQ(render::PngEncoder::encode(s.get(), effort).value(), *png); // the same bytes again
        }
    }
    auto none = render::PngEncoder::encode(nullptr);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "PNG encoding failed: not an ARGB32 image");
}

TEST_F(PictureFiles, AFramePngStreamedInBandsKeepsEveryRowAndFindsAlphaPastTheFirstBand)
{
    // Taller than the rows the fastest effort streams at once; one translucent pixel far down.
    for (bool translucent : {false, true}) {
        SCOPED_TRACE(translucent);
        render::Surface s = render::Surface::create(9, 300);
        auto* px = reinterpret_cast<uint32_t*>(s.mutableData());
        // No two rows are alike, so a band lost, repeated or swapped shows. Blue repeats after 256
        // rows, but the shifted part does not: at x = 0, row 0 gives 0 and row 256 gives 1792,
        // which is red 7. Its largest value, 299 * 7 + 8 = 2101, stays clear of the alpha bits.
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 9; ++x)
                px[y * s.stride() / 4 + x] = 0xff000000u | static_cast<uint32_t>(y * 7 + x) << 8 | static_cast<uint32_t>(y % 256);
        // The only pixel that is not opaque is in row 250: a colour type chosen from the first
        // rows alone would be 2 and lose its alpha.
        if (translucent)
            px[250 * s.stride() / 4 + 3] = 0x80402010u;
        s.markDirty();
        auto png = render::PngEncoder::encode(s.get(), render::PngEncoder::Effort::Fastest);
        ASSERT_TRUE(png) << png.error().message;
        EXPECT_EQ((*png)[25], translucent ? 6 : 2);
        render::Surface back = readBack(*png, root() / "tall.png");
        ASSERT_TRUE(back);
        int wrong = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 9; ++x)
                wrong += back.pixel(x, y) != s.pixel(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PictureFiles, ATargetIsCheckedWhenOpenedAndAgainWhenWritten)
{
    const auto fifo = root() / "fifo.png";
    // Opening a FIFO for writing blocks until there is a reader, so a writer that opened its
    // target before looking at its type would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::filesystem::path target;
        std::string reason;
    };
    const Case refused[] = {
        {root(), "it is a directory"},
        {fifo, "it exists and is not a regular file"},
        {root() / "no" / "such.png", "No such file or directory"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.target.string());
        auto opened = render::PictureFile::open(c.target);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message, "cannot write " + c.target.string() + ": " + c.reason);
        // Goes straight to the one-call form, which must refuse with the same words as open does.
        const platform::Status written = render::PictureFile::write(c.target, "bytes");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message, "cannot write " + c.target.string() + ": " + c.reason);
    }

    // Opened while nothing was there; a FIFO made meanwhile is refused and left as it is.
    const auto later = root() / "later.png";
    auto file = render::PictureFile::open(later);
    ASSERT_TRUE(file);
    EXPECT_FALSE(anyHiddenFiles(root())); // nothing on the disk before the commit
    ASSERT_EQ(::mkfifo(later.c_str(), 0644), 0);
    file->append("picture");
    const platform::Status committed = file->commit();
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error().message, "cannot write " + later.string() + ": it exists and is not a regular file");
    struct stat st {};
    // A rename onto a FIFO would succeed and leave a regular file in its place, so the type shows
    // that the refusal came before any replacing.
    ASSERT_EQ(::stat(later.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A regular file is replaced whole.
    const auto regular = root() / "regular.png";
    std::ofstream(regular) << "old contents";
    auto replacing = render::PictureFile::open(regular);
    ASSERT_TRUE(replacing);
    replacing->append("new ");
    replacing->append("picture");
    // The appended pieces are not in the target until the commit, so a reader before it still gets
    // the whole old file.
    EXPECT_EQ(bytesOf(regular), "old contents");
    ASSERT_TRUE(replacing->commit());
    EXPECT_EQ(bytesOf(regular), "new picture");
    // Covers both commits above, as both targets are in this directory: neither the refused one
    // nor the successful one leaves a hidden file.
    EXPECT_FALSE(anyHiddenFiles(root()));
}

} // namespace
