/*
 * Drives the recorder, the contact sheet, the palette and the snapshot writer on a 40 by 40
 * screen, then reads their files back with a PNG reader and giflib to check pixels, timing and
 * error texts. A recorder is built from chained options, advanced along the device's virtual time,
 * and finished; the GIF and the sheet appear only at that last step, while numbered frames are
 * files of their own. Scenes are changed between advances, so each expected picture follows from
 * the frame times. Failures are checked too: at creation, during a recording, and when a recorder
 * is dropped unfinished.
 */
#include <algorithm>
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

// Owns a GIF decoded whole into memory. The pointer stays null when opening or decoding fails, so
// a test must check it before asking for a delay or a colour.
struct Gif {
    GifFileType* file = nullptr;
    explicit Gif(const std::filesystem::path& path)
    {
        int error = 0;
        file = DGifOpenFileName(path.c_str(), &error);
        // Slurping fills the saved images and their extension blocks, which the two readers below
        // depend on. A half-decoded file is closed here and counts as not opened.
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
    // In hundredths of a second, the unit of the format. A frame without a graphics control block
    // gives 0, since the block starts out zeroed.
    int delay(int frame) const
    {
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(file, frame, &gcb);
        return gcb.DelayTime;
    }
    // Takes coordinates of the whole picture, which must lie inside this frame's own rectangle.
    // For a frame 4 wide at (10, 20), the point (11, 21) is raster byte 1 * 4 + 1 = 5. The colour
    // is looked up in the file's global map.
    GifColorType colourAt(int frame, int x, int y) const
    {
        const SavedImage& image = file->SavedImages[frame];
        const int w = image.ImageDesc.Width;
        return file->SColorMap->Colors[image.RasterBits[(y - image.ImageDesc.Top) * w + (x - image.ImageDesc.Left)]];
    }
};

void runUntilSeconds(double seconds) { platform::RunLoop::main().runUntil(platform::nanos(seconds)); }

bool isThere(const std::filesystem::path& p) { return std::filesystem::exists(p); }

// Each setter returns the object itself, so outputs can be chained in one expression. Recorders
// are quiet unless one of the last two setters is used.
struct Options : sim::FrameRecorderOptions {
    explicit Options(double framesPerSecond = 10) { fps = framesPerSecond, quiet = true; }
    Options& frames(std::filesystem::path p) { return framesFolder = std::move(p), *this; }
    Options& sheetAt(std::filesystem::path p) { return sheet = std::move(p), *this; }
    Options& gifAt(std::filesystem::path p) { return gif = std::move(p), *this; }
    Options& watchedBy(std::ostream* out, double length) { return progress = out, duration = length, quiet = false, *this; }
    // Names no stream, so the recorder is left to decide by itself whether anyone is watching.
    Options& unwatched(double length) { return duration = length, quiet = false, *this; }
};

// Turns a refused creation into an exception carrying its message, for tests where the options are
// meant to be valid.
std::unique_ptr<sim::FrameRecorder> recorderFor(const sim::FrameRecorderOptions& options)
{
    auto made = sim::FrameRecorder::create(options);
    if (!made)
        throw std::logic_error(made.error().message);
    return std::move(*made);
}

// Two missing files compare as equal here, both being empty, so a comparison of outputs needs
// separate proof that one exists.
std::string bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in)
        bytes << in.rdbuf();
    return bytes.str();
}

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

    auto recorder = recorderFor(Options(4).frames(root() / "frames"));
    // The callback moves the run loop, and with it the fade, to the time asked for. At 4 frames a
    // second the times are 0, 0.25, 0.5, 0.75 and 1, both ends included: five frames.
    ASSERT_TRUE(recorder->runTo(1.0, &runUntilSeconds, "fade"));
    ASSERT_TRUE(recorder->finish());
    EXPECT_EQ(recorder->framesDrawn(), 5u);
    for (int k = 0; k < 5; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", k);
        render::Surface frame = readPng(root() / "frames" / name);
        ASSERT_TRUE(frame) << name;
        // White over black shows the view's alpha directly as brightness, so the linear fade reads
        // 1, 0.75, 0.5, 0.25 and 0.
        EXPECT_NEAR(toRgba(frame.pixel(20, 20)).g, 1 - k * 0.25, 0.01) << name;
    }
    EXPECT_FALSE(isThere(root() / "frames" / "frame-00005.png"));
    EXPECT_FALSE(anyHiddenFiles(root() / "frames"));
}

TEST_F(Pictures, TheGifStoresChangesOnlyAndTimesFramesByTheFrameRate)
{
    UIWindow* w = window(UIColor::redColor().get());
    // Red on red, the spot cannot be seen until it is recoloured, so the first stretch is one
    // unchanging picture.
    auto spot = view(CGRectMake(10, 20, 4, 4), UIColor::redColor().get());
    w->addSubview(spot.get());
    const auto path = root() / "run.gif";
    auto recorder = recorderFor(Options().gifAt(path));
    ASSERT_TRUE(recorder->advanceTo(1.0, "still")); // 11 equal frames
    spot->setBackgroundColor(UIColor::greenColor().get());
    ASSERT_TRUE(recorder->advanceTo(1.5, "spot")); // 5 more, equal to each other
    EXPECT_FALSE(isThere(path)); // written only when finished
    ASSERT_TRUE(recorder->finish());

    Gif gif(path);
    ASSERT_NE(gif.file, nullptr);
    ASSERT_EQ(gif.file->ImageCount, 2);
    // A run of equal frames becomes one image shown for all of them: 11 frames of 10 hundredths
    // are 110, the 5 later ones 50.
    EXPECT_EQ(gif.delay(0), 110);
    EXPECT_EQ(gif.delay(1), 50);
    const GifImageDesc& change = gif.file->SavedImages[1].ImageDesc;
    EXPECT_EQ(change.Left, 10);
    EXPECT_EQ(change.Top, 20);
    EXPECT_EQ(change.Width, 4);
    EXPECT_EQ(change.Height, 4);
    // The second point must lie within the spot, because the second image holds nothing but that 4
    // by 4 rectangle.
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
        // Eight pixels of 4 bytes make a 32-byte row with no padding, so the 64 pixels can be
        // filled in one go.
        std::fill_n(reinterpret_cast<uint32_t*>(flat.mutableData()), 64, c.pixel);
        flat.markDirty();
        const auto indices = sim::Palette::quantise(flat);
        const bool uniform = std::all_of(indices.begin(), indices.end(), [&](uint8_t i) { return i == indices[0]; });
        EXPECT_EQ(uniform, c.uniform);
        // On average the dithered colours come out as the colour asked for, in every channel.
        double r = 0, g = 0, b = 0;
        for (uint8_t i : indices)
            r += sim::Palette::colour(i).r, g += sim::Palette::colour(i).g, b += sim::Palette::colour(i).b;
        // For 0xff1a7fd3 the 64 chosen colours must average about 26, 127 and 211, give or take 6,
        // although single pixels may be further off.
        EXPECT_NEAR(r / 64, (c.pixel >> 16) & 0xff, 6);
        EXPECT_NEAR(g / 64, (c.pixel >> 8) & 0xff, 6);
        EXPECT_NEAR(b / 64, c.pixel & 0xff, 6);
    }
}

TEST_F(Pictures, TheContactSheetKeepsFramesEvenlySpreadAndCaptionsThem)
{
    sim::ContactSheet sheet(render::PictureFile::open(root() / "sheet.png").value(), 4);
    std::vector<double> offeredAsKept;
    for (int k = 0; k < 10; ++k) {
        // Asked before the frame is added, as the answer is about the next one.
        if (sheet.keepsNext())
            offeredAsKept.push_back(k);
        sheet.add(render::Surface::create(20, 30), k, "event " + std::to_string(k));
    }
    // The sheet holds at most four. The expected values fit a spacing that doubles whenever a
    // fifth would come: 0, 1, 2, 3 thins to 0, 2 and grows to 0, 2, 4, 6, which thins to 0, 4 and
    // takes in 8.
    EXPECT_EQ(sheet.times(), (std::vector<double>{0, 4, 8}));
    // Every frame kept was announced as kept (those dropped later were too: 0 to 3, then 4, 6, 8).
    EXPECT_EQ(offeredAsKept, (std::vector<double>{0, 1, 2, 3, 4, 6, 8}));
    ASSERT_TRUE(sheet.finish());
    render::Surface back = readPng(root() / "sheet.png");
    ASSERT_TRUE(back);
    // Three cells side by side, each at least as wide as its caption column.
    EXPECT_GE(back.width(), 3 * 120);
    // The caption under the first cell has light text on the dark sheet.
    int light = 0;
    // The first cell starts 12 pixels in from the left and top, and its picture is 30 high, so the
    // caption is looked for in the 120 by 40 area from y = 42.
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
    // One obstacle for each output: a folder that does not exist, a folder where a file should go,
    // and a file where a folder should go.
    const Case cases[] = {
        {"gif", Options().gifAt(missing), missing},
        {"sheet", Options().sheetAt(root()), root()},
        {"frames", Options().frames(folderAsFile), folderAsFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = sim::FrameRecorder::create(c.options);
        ASSERT_FALSE(recorder);
        EXPECT_TRUE(recorder.error().message.starts_with("cannot write " + c.named.string() + ": ")) << recorder.error().message;
    }
    // NaN compares false with both limits, so a check written as "too low or too high" would let
    // it through. At 100 frames a second a frame lasts one hundredth, the smallest step of a GIF
    // delay.
    for (double fps : {0.0, 101.0, std::nan("")}) {
        auto recorder = sim::FrameRecorder::create(Options(fps));
        ASSERT_FALSE(recorder) << fps;
        EXPECT_EQ(recorder.error().message, "frames per second must be more than 0 and at most 100");
    }
    const platform::Status snapshot = sim::writeSnapshot(missing);
    ASSERT_FALSE(snapshot);
    EXPECT_EQ(snapshot.error().message, "cannot write " + missing.string() + ": No such file or directory");
}

TEST_F(Pictures, ARecorderEndedEarlyLeavesNothingHalfWritten)
{
    window(UIColor::blackColor().get());
    {
        // The recorder is destroyed at the end of this block without being finished, which must
        // discard both outputs.
        auto recorder = recorderFor(Options().sheetAt(root() / "sheet.png").gifAt(root() / "run.gif"));
        ASSERT_TRUE(recorder->advanceTo(0.3, "start"));
    }
    EXPECT_FALSE(isThere(root() / "sheet.png"));
    EXPECT_FALSE(isThere(root() / "run.gif"));
    EXPECT_FALSE(anyHiddenFiles(root()));
}

TEST_F(Pictures, ProgressIsShownOnlyWhereSomeoneWatches)
{
    window(UIColor::blackColor().get());
    std::ostringstream watched;
    auto shownRecorder = recorderFor(Options().watchedBy(&watched, 0.4));
    sim::FrameRecorder& shown = *shownRecorder;
    ASSERT_TRUE(shown.advanceTo(0.2, "start"));
    // The total is 0.4 seconds at 10 frames a second plus the frame at 0, so 5; by 0.2 the frames
    // at 0, 0.1 and 0.2 are done.
    EXPECT_NE(watched.str().find("frames written 3 of 5"), std::string::npos) << watched.str();
    // Another line printed meanwhile starts on a wiped line; the next frame draws it again.
    shown.clearProgress();
    // The carriage return goes back to the start of the line and the escape sequence erases to its
    // end.
    EXPECT_TRUE(watched.str().ends_with("\r\033[K")) << watched.str();
    ASSERT_TRUE(shown.advanceTo(0.4, "end"));
    EXPECT_TRUE(watched.str().ends_with("frames written 5 of 5")) << watched.str();
    // The run's end wipes it, and it never shows a count past its total.
    ASSERT_TRUE(shown.finish());
    EXPECT_TRUE(watched.str().ends_with("\r\033[K")) << watched.str();
    EXPECT_EQ(watched.str().find(" of 5\n"), std::string::npos);

    // Capturing starts before the recorder exists, so its standard error is already a file
    // whenever it looks.
    testing::internal::CaptureStderr(); // not a terminal here
    auto unwatched = recorderFor(Options().unwatched(0.4));
    ASSERT_TRUE(unwatched->advanceTo(0.2, "start"));
    ASSERT_TRUE(unwatched->finish());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Pictures, ASnapshotIsTheScreenAsAPng)
{
    UIWindow* w = window(UIColor::blackColor().get());
    // The reference made here ends with this statement; the window keeps the view alive for the
    // picture.
    w->addSubview(view(CGRectMake(0, 0, 40, 20), UIColor::greenColor().get()).get());
    ASSERT_TRUE(sim::writeSnapshot(root() / "shot.png"));
    render::Surface back = readPng(root() / "shot.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back.pixel(5, 5), 0xff00ff00u);
    EXPECT_EQ(back.pixel(5, 35), 0xff000000u);
}

TEST_F(Pictures, FramesEncodedSideBySideAreTheBytesOfOneAtATime)
{
    // A scene that changes every frame, in colour and in place, but for a still stretch, whose
    // frames are encoded once and written again.
    UIWindow* w = window(UIColor::colorWithRed(0.1, 0.2, 0.3, 1).get());
    auto mover = view(CGRectMake(0, 0, 10, 10), UIColor::colorWithRed(0.9, 0.5, 0.1, 1).get());
    w->addSubview(mover.get());
    auto fader = view(CGRectMake(0, 20, 40, 20), UIColor::whiteColor().get());
    w->addSubview(fader.get());
    auto record = [&](const std::string& name, unsigned workers) {
        Options options(10);
        options.frames(root() / name).gifAt(root() / (name + ".gif")).workers = workers;
        auto recorder = recorderFor(options);
        for (int k = 0; k <= 20; ++k) {
            // The step runs 0 to 8, stays at 8 for frames 8 to 12, then goes from 9 at frame 13 to
            // 16 at frame 20. That makes 17 different pictures out of 21 frames.
            const int step = std::min(k, 8) + std::max(0, k - 12); // still from frame 8 to 12
            mover->setFrame(CGRectMake(step, step, 10, 10));
            fader->setAlpha(1 - step / 20.0);
            EXPECT_TRUE(recorder->advanceTo(k / 10.0, "move"));
        }
        EXPECT_TRUE(recorder->finish());
    };
    record("serial", 1);
    record("parallel", 4);
    record("again", 4);
    // Two parallel runs are compared, since an order that depends on thread timing might come out
    // right once.
    for (const char* run : {"parallel", "again"}) {
        SCOPED_TRACE(run);
        for (int k = 0; k <= 20; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05d.png", k);
            const std::string serial = bytesOf(root() / "serial" / name);
            // Without this, a frame missing from both runs would pass as equal.
            ASSERT_FALSE(serial.empty()) << name;
            EXPECT_EQ(bytesOf(root() / run / name), serial) << name;
        }
        EXPECT_EQ(bytesOf(root() / (std::string(run) + ".gif")), bytesOf(root() / "serial.gif"));
    }
    EXPECT_EQ(bytesOf(root() / "parallel" / "frame-00012.png"), bytesOf(root() / "parallel" / "frame-00008.png"));
    EXPECT_NE(bytesOf(root() / "parallel" / "frame-00013.png"), bytesOf(root() / "parallel" / "frame-00012.png"));
    Gif gif(root() / "serial.gif");
    ASSERT_NE(gif.file, nullptr);
    EXPECT_EQ(gif.file->ImageCount, 17); // every frame a change of its own, the still ones one
    // Frames 8 to 12 share one image, so it lasts 5 times 10 hundredths.
    EXPECT_EQ(gif.delay(8), 50);
}

TEST_F(Pictures, AFrameThatCannotBeWrittenStopsTheRecordingNamingIt)
{
    window(UIColor::blackColor().get());
    const auto folder = root() / "frames";
    auto recorder = recorderFor(Options().frames(folder).gifAt(root() / "run.gif"));
    const auto blocked = folder / "frame-00003.png";
    // Put in place after the recorder was created, so that creation succeeds and the failure comes
    // from writing this one frame.
    std::filesystem::create_directories(blocked); // a folder where the fourth frame goes
    platform::Status drawn = recorder->advanceTo(2.0, "start");
    if (drawn) // the failure may show only once the frame's worker is done
        drawn = recorder->finish();
    ASSERT_FALSE(drawn);
    EXPECT_EQ(drawn.error().message, "cannot write " + blocked.string() + ": it is a directory");
    // Frames written before the failure stay on the disk.
    EXPECT_TRUE(isThere(folder / "frame-00002.png"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(recorder->finish()); // and it stays failed: no GIF is written
    EXPECT_FALSE(isThere(root() / "run.gif"));
}

} // namespace
