#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gif_lib.h>

#include <pictures/ContactSheet.h>
#include <pictures/FrameRecorder.h>
#include <pictures/Palette.h>
#include <pictures/Snapshot.h>
#include <uikit/UIImagePNGReader.h>

#include "RenderFixture.h"

namespace {

using Pictures = RenderTest;

render::Surface readPng(const std::filesystem::path& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    return file ? render::Surface(uikit::readPNG(file.get())) : render::Surface();
}

struct Gif {
    GifFileType* file = nullptr;
    explicit Gif(const std::filesystem::path& path)
    {
        int error = 0;
        file = DGifOpenFileName(path.c_str(), &error);
        if (file && DGifSlurp(file) != GIF_OK) {
            DGifCloseFile(file, &error);
            file = nullptr;
        }
    }
    ~Gif()
    {
        int error = 0;
        if (file)
            DGifCloseFile(file, &error);
    }
    int delay(int frame) const
    {
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(file, frame, &gcb);
        return gcb.DelayTime;
    }
    GifColorType colourAt(int frame, int x, int y) const
    {
        const SavedImage& image = file->SavedImages[frame];
        const int w = image.ImageDesc.Width;
        return file->SColorMap->Colors[image.RasterBits[(y - image.ImageDesc.Top) * w + (x - image.ImageDesc.Left)]];
    }
};

void runUntilSeconds(double seconds) { platform::RunLoop::main().runUntil(platform::nanos(seconds)); }

bool isThere(const std::filesystem::path& p) { return std::filesystem::exists(p); }

struct Options : sim::FrameRecorderOptions {
    explicit Options(double framesPerSecond = 10) { fps = framesPerSecond, quiet = true; }
    Options& frames(std::filesystem::path p) { return framesFolder = std::move(p), *this; }
    Options& sheetAt(std::filesystem::path p) { return sheet = std::move(p), *this; }
    Options& gifAt(std::filesystem::path p) { return gif = std::move(p), *this; }
    Options& watchedBy(std::ostream* out, double length) { return progress = out, duration = length, quiet = false, *this; }
    Options& unwatched(double length) { return duration = length, quiet = false, *this; }
};

bool anyHiddenFiles(const std::filesystem::path& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("."))
            return true;
    return false;
}

TEST_F(Pictures, FramesAreDrawnAtEveryMultipleOfTheFrameTimeWithTheStateThen)
{
    UIWindow* w = window(UIColor::blackColor().get());
    auto fader = view(CGRectMake(0, 0, 40, 40), UIColor::whiteColor().get());
    w->addSubview(fader.get());
    UIView::animate(1.0, 0, UIViewAnimationOptionCurveLinear, [&] { fader->setAlpha(0); });

    sim::FrameRecorder recorder(Options(4).frames(root() / "frames"));
    recorder.runTo(1.0, &runUntilSeconds, "fade");
    recorder.finish();
    EXPECT_EQ(recorder.framesDrawn(), 5u);
    for (int k = 0; k < 5; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", k);
        render::Surface frame = readPng(root() / "frames" / name);
        ASSERT_TRUE(frame) << name;
        EXPECT_NEAR(toRgba(frame.pixel(20, 20)).g, 1 - k * 0.25, 0.01) << name;
    }
    EXPECT_FALSE(isThere(root() / "frames" / "frame-00005.png"));
    EXPECT_FALSE(anyHiddenFiles(root() / "frames"));
}

TEST_F(Pictures, TheGifStoresChangesOnlyAndTimesFramesByTheFrameRate)
{
    UIWindow* w = window(UIColor::redColor().get());
    auto spot = view(CGRectMake(10, 20, 4, 4), UIColor::redColor().get());
    w->addSubview(spot.get());
    const auto path = root() / "run.gif";
    sim::FrameRecorder recorder(Options().gifAt(path));
    recorder.advanceTo(1.0, "still"); // 11 equal frames
    spot->setBackgroundColor(UIColor::greenColor().get());
    recorder.advanceTo(1.5, "spot"); // 5 more, equal to each other
    EXPECT_FALSE(isThere(path)); // written only when finished
    recorder.finish();

    Gif gif(path);
    ASSERT_NE(gif.file, nullptr);
    ASSERT_EQ(gif.file->ImageCount, 2);
    EXPECT_EQ(gif.delay(0), 110);
    EXPECT_EQ(gif.delay(1), 50);
    const GifImageDesc& change = gif.file->SavedImages[1].ImageDesc;
    EXPECT_EQ(change.Left, 10);
    EXPECT_EQ(change.Top, 20);
    EXPECT_EQ(change.Width, 4);
    EXPECT_EQ(change.Height, 4);
    const GifColorType red = gif.colourAt(0, 5, 5), green = gif.colourAt(1, 11, 21);
    EXPECT_EQ(std::vector<int>({red.Red, red.Green, red.Blue}), std::vector<int>({255, 0, 0}));
    EXPECT_EQ(std::vector<int>({green.Red, green.Green, green.Blue}), std::vector<int>({0, 255, 0}));
    EXPECT_FALSE(anyHiddenFiles(root()));
}

TEST_F(Pictures, ThePaletteKeepsCubeColoursAndGreysAndDithersTheRest)
{
    struct Case {
        uint32_t pixel;
        bool uniform; // every pixel of a flat area gets the same index
    };
    // The last two: a dimmed wallpaper and a faint label over it, dark and of little hue, which
    // must keep that hue rather than turn into a flat grey patch.
    for (Case c : {Case{0xff006600, true}, Case{0xff808080, true}, Case{0xff000000, true}, Case{0xff1a7fd3, false},
                   Case{0xff221e34, false}, Case{0xff2a3630, false}}) {
        SCOPED_TRACE(c.pixel);
        render::Surface flat = render::Surface::create(8, 8);
        std::fill_n(reinterpret_cast<uint32_t*>(flat.mutableData()), 64, c.pixel);
        flat.markDirty();
        const auto indices = sim::Palette::quantise(flat);
        const bool uniform = std::all_of(indices.begin(), indices.end(), [&](uint8_t i) { return i == indices[0]; });
        EXPECT_EQ(uniform, c.uniform);
        // On average the dithered colours come out as the colour asked for, in every channel.
        double r = 0, g = 0, b = 0;
        for (uint8_t i : indices)
            r += sim::Palette::colour(i).r, g += sim::Palette::colour(i).g, b += sim::Palette::colour(i).b;
        EXPECT_NEAR(r / 64, (c.pixel >> 16) & 0xff, 6);
        EXPECT_NEAR(g / 64, (c.pixel >> 8) & 0xff, 6);
        EXPECT_NEAR(b / 64, c.pixel & 0xff, 6);
    }
}

TEST_F(Pictures, TheContactSheetKeepsFramesEvenlySpreadAndCaptionsThem)
{
    sim::ContactSheet sheet(root() / "sheet.png", 4);
    for (int k = 0; k < 10; ++k) {
        render::Surface thumb = render::Surface::create(20, 30);
        sheet.add(std::move(thumb), k, "event " + std::to_string(k));
    }
    EXPECT_EQ(sheet.times(), (std::vector<double>{0, 4, 8}));
    sheet.finish();
    render::Surface back = readPng(root() / "sheet.png");
    ASSERT_TRUE(back);
    // Three cells side by side, each at least as wide as its caption column.
    EXPECT_GE(back.width(), 3 * 120);
    // The caption under the first cell has light text on the dark sheet.
    int light = 0;
    for (int y = 12 + 30; y < 12 + 30 + 40; ++y)
        for (int x = 12; x < 12 + 120; ++x)
            light += toRgba(back.pixel(x, y)).g > 0.6;
    EXPECT_GT(light, 20);
}

TEST_F(Pictures, OutputsThatCannotBeWrittenFailAtOnceNamingThePath)
{
    const auto missing = root() / "no" / "such" / "place.gif";
    const auto folderAsFile = root() / "taken";
    std::ofstream(folderAsFile) << "x";
    struct Case {
        const char* name;
        Options options;
        std::filesystem::path named;
    };
    const Case cases[] = {
        {"gif", Options().gifAt(missing), missing},
        {"sheet", Options().sheetAt(root()), root()},
        {"frames", Options().frames(folderAsFile), folderAsFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            sim::FrameRecorder recorder(c.options);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named.string()), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(sim::FrameRecorder(Options(0)), std::invalid_argument);
    EXPECT_THROW(sim::FrameRecorder(Options(std::nan(""))), std::invalid_argument);
    EXPECT_THROW(sim::writeSnapshot(missing), std::runtime_error);
}

TEST_F(Pictures, ARecorderEndedEarlyLeavesNothingHalfWritten)
{
    window(UIColor::blackColor().get());
    {
        sim::FrameRecorder recorder(Options().sheetAt(root() / "sheet.png").gifAt(root() / "run.gif"));
        recorder.advanceTo(0.3, "start");
    }
    EXPECT_FALSE(isThere(root() / "sheet.png"));
    EXPECT_FALSE(isThere(root() / "run.gif"));
    EXPECT_FALSE(anyHiddenFiles(root()));
}

TEST_F(Pictures, ProgressIsShownOnlyWhereSomeoneWatches)
{
    window(UIColor::blackColor().get());
    std::ostringstream watched;
    sim::FrameRecorder shown(Options().watchedBy(&watched, 0.4));
    shown.advanceTo(0.2, "start");
    EXPECT_NE(watched.str().find("frames written 3 of 5"), std::string::npos) << watched.str();
    // Another line printed meanwhile starts on a wiped line; the next frame draws it again.
    shown.clearProgress();
    EXPECT_TRUE(watched.str().ends_with("\r\033[K")) << watched.str();
    shown.advanceTo(0.4, "end");
    EXPECT_TRUE(watched.str().ends_with("frames written 5 of 5")) << watched.str();
    // The run's end wipes it, and it never shows a count past its total.
    shown.finish();
    EXPECT_TRUE(watched.str().ends_with("\r\033[K")) << watched.str();
    EXPECT_EQ(watched.str().find(" of 5\n"), std::string::npos);

    testing::internal::CaptureStderr(); // not a terminal here
    sim::FrameRecorder unwatched(Options().unwatched(0.4));
    unwatched.advanceTo(0.2, "start");
    unwatched.finish();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Pictures, ASnapshotIsTheScreenAsAPng)
{
    UIWindow* w = window(UIColor::blackColor().get());
    w->addSubview(view(CGRectMake(0, 0, 40, 20), UIColor::greenColor().get()).get());
    sim::writeSnapshot(root() / "shot.png");
    render::Surface back = readPng(root() / "shot.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back.pixel(5, 5), 0xff00ff00u);
    EXPECT_EQ(back.pixel(5, 35), 0xff000000u);
}

} // namespace
