/*
 * Turns a run's screen into numbered PNGs, a contact sheet and an animated GIF, one drawn frame
 * after another. Calls to advanceTo() or runTo() lead to drawFrame(), which renders on the calling
 * thread, offers the sheet a thumbnail and queues an encode() job on the workers. collectOldest()
 * takes the jobs back in frame order and passes their indices to the GIF's single thread, whose
 * results collectStored() gathers. The first failure met on the way stays in m_failure and is what
 * later calls return. finish() has to come last: it empties both queues before the sheet and the
 * GIF are written.
 */
#include "FrameRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <foundation/RunLoop.h>
#include <render/BoxBlur.h>
#include <render/PngEncoder.h>
#include <render/Renderer.h>

#include "ContactSheet.h"
#include "GifWriter.h"
#include "Palette.h"
#include "SurfacePool.h"
#include "WorkerPool.h"

namespace sim {

namespace {

// Widest animated picture and sheet thumbnail, in pixels; frames are reduced by whole factors.
constexpr int kGifWidth = 400, kThumbnailWidth = 150;
// A worker a processor: encoding a frame costs about what drawing it does, and syncing its
// file keeps the worker waiting a little only. More workers take the processors from the
// drawing thread, which sets the pace, and hold more frames; more than eight gain nothing.
constexpr unsigned kMostWorkers = 8;

// Rounds up, so the reduced width does not exceed the limit: 1170 pixels against 400 gives factor
// 3 and a width of 390. A width already within the limit gives 1.
int reduction(int width, int limit) { return std::max(1, (width + limit - 1) / limit); }

bool samePixels(const render::Surface& a, const render::Surface& b)
{
    if (a.width() != b.width() || a.height() != b.height() || a.stride() != b.stride())
        return false;
    // Four bytes a pixel; any padding between the row's end and the stride is left out, since it
    // may differ in equal pictures.
    const auto row = static_cast<size_t>(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.data() + static_cast<std::ptrdiff_t>(y) * a.stride(), b.data() + static_cast<std::ptrdiff_t>(y) * b.stride(), row) != 0)
            return false;
    return true;
}

// Centiseconds frame `index` is shown for; rounding each frame's start keeps the total exact.
int delayOf(size_t index, double fps)
{
    // At 30 fps the starts are 0, 3, 7 and 10, so the delays run 3, 4, 3 and the error does not
    // add up.
    auto start = [fps](size_t k) { return static_cast<long>(std::lround(static_cast<double>(k) * 100 / fps)); };
    return static_cast<int>(start(index + 1) - start(index));
}

} // namespace

FrameRecorder::FrameRecorder(FrameRecorderOptions options) : m_options(std::move(options)), m_surfaces(SurfacePool::create()) {}

platform::Result<std::unique_ptr<FrameRecorder>> FrameRecorder::create(FrameRecorderOptions options)
{
    // Written as a negated range so that NaN is refused too. At 100 fps a frame lasts one
    // centisecond, the shortest delay delayOf() can give without reaching 0.
    if (!(options.fps > 0 && options.fps <= 100))
        return platform::fail("frames per second must be more than 0 and at most 100");
    DW_TRY(checkOutputs(options));
    std::unique_ptr<FrameRecorder> recorder(new FrameRecorder(std::move(options)));
    // The argument has been moved from, so the options are read from the recorder from here on.
    FrameRecorderOptions& o = recorder->m_options;
    if (o.sheet) {
        DW_TRY_ASSIGN(render::PictureFile sheet, render::PictureFile::open(*o.sheet));
        recorder->m_sheet = std::make_unique<ContactSheet>(std::move(sheet));
    }
    if (o.gif) {
        DW_TRY_ASSIGN(render::PictureFile gif, render::PictureFile::open(*o.gif));
        recorder->m_gifFile.emplace(std::move(gif));
    }
    if (o.framesFolder || o.gif) {
        const unsigned workers = o.workers ? o.workers : std::min(WorkerPool::availableProcessors(), kMostWorkers);
        recorder->m_workers = std::make_unique<WorkerPool>(workers);
        // Two jobs more than there are workers may be pending, so a worker that finishes has
        // another waiting.
        recorder->m_inFlightLimit = workers + 2;
    }
    if (o.quiet)
        recorder->m_progress = nullptr;
    else if (o.progress)
        recorder->m_progress = o.progress;
    else if (isatty(STDERR_FILENO))
        recorder->m_progress = &std::cerr;
    return recorder;
}

platform::Status FrameRecorder::checkOutputs(const FrameRecorderOptions& options)
{
    // Each probe leaves nothing behind: only the right to write is checked.
    if (options.framesFolder) {
        std::error_code ec;
        std::filesystem::create_directories(*options.framesFolder, ec);
        // The folder's existence decides, not the error code, which only supplies the message.
        if (!std::filesystem::is_directory(*options.framesFolder))
            return render::PictureFile::failure(*options.framesFolder, ec ? ec.message() : "not a folder");
        DW_TRY(render::PictureFile::open(*options.framesFolder / "frame-00000.png"));
    }
    if (options.sheet)
        DW_TRY(render::PictureFile::open(*options.sheet));
    if (options.gif)
        DW_TRY(render::PictureFile::open(*options.gif));
    return {};
}

// Defined here because destroying the unique_ptr members needs the complete types, which the
// header only declares.
FrameRecorder::~FrameRecorder() = default;

// Divided afresh from the frame count rather than summed, so rounding errors do not build up over
// a long run.
double FrameRecorder::nextFrameTime() const { return static_cast<double>(m_frames) / m_options.fps; }

std::filesystem::path FrameRecorder::frameFile(size_t index) const
{
    // Room for the longest 64-bit index: 6 + 20 + 4 characters and the terminator make 31. Five
    // digits is a minimum width, so frame 100000 gets six.
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05zu.png", index);
    return *m_options.framesFolder / name;
}

platform::Status FrameRecorder::advanceTo(double seconds, std::string_view lastEvent)
{
    // A hair of slack, so a time computed as k / fps elsewhere still reaches frame k.
    while (nextFrameTime() <= seconds + 1e-9)
        DW_TRY(drawFrame(nextFrameTime(), lastEvent));
    return {};
}

platform::Status FrameRecorder::runTo(double seconds, const std::function<void(double)>& runUntil, std::string_view lastEvent)
{
    while (nextFrameTime() <= seconds + 1e-9) {
        const double t = nextFrameTime();
        runUntil(t);
        DW_TRY(drawFrame(t, lastEvent));
    }
    // Covers the stretch after the last frame due; a failed frame returns earlier and leaves the
    // loop where it stopped.
    runUntil(seconds);
    return {};
}

platform::Status FrameRecorder::drawFrame(double seconds, std::string_view lastEvent)
{
    // Drawn by one renderer, which keeps what stays the same from frame to frame, into a
    // surface a frame before left.
    render::Surface frame = m_surfaces->take();
    platform::RunLoop::main().endTurn();
    m_renderer.renderScreen(frame);
    if (m_sheet) {
        // Stays empty when the sheet would drop the frame; add() is still called, because the
        // sheet's spacing depends on how many frames were offered.
        render::Surface thumbnail;
        if (m_sheet->keepsNext())
            thumbnail = render::BoxBlur::downsample(frame.get(), 0, 0, frame.width(), frame.height(), reduction(frame.width(), kThumbnailWidth));
        m_sheet->add(std::move(thumbnail), seconds, std::string(lastEvent));
    }
    if (m_workers) {
        const int gifFactor = reduction(frame.width(), kGifWidth);
        // True for the first frame only, whose size fixes the GIF's. The sizes round up like the
        // reduction does. An optional that was moved from still holds a value, hence the reset.
        if (m_gifFile) {
            DW_TRY_ASSIGN(m_gif, GifWriter::open(std::move(*m_gifFile), (frame.width() + gifFactor - 1) / gifFactor,
                                                 (frame.height() + gifFactor - 1) / gifFactor));
            m_gifFile.reset();
            m_gifStage = std::make_unique<WorkerPool>(1);
        }
        std::optional<std::filesystem::path> png;
        if (m_options.framesFolder)
            png = frameFile(m_frames);
        const bool gif = m_gif != nullptr;
        // Shared because two jobs read the surface: this frame's, and the next one's for
        // comparison.
        auto drawn = m_surfaces->share(std::move(frame));
        // For the first frame both the frame before and its work are empty; encode() tests the
        // frame before touching the work.
        Job job{drawn, std::move(m_lastFrame), m_lastWork, std::move(png), gif, gifFactor};
        std::shared_future<Encoded> work = m_workers->submit([job = std::move(job)] { return encode(job); }).share();
        m_lastFrame = std::move(drawn);
        m_lastWork = work;
        m_pending.push_back({std::move(work), delayOf(m_frames, m_options.fps)});
        // Frames done meanwhile are taken back at once; the oldest is waited for only when
        // too many are out.
        while (!m_pending.empty() &&
               (m_pending.size() > m_inFlightLimit || m_pending.front().work.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
            DW_TRY(collectOldest());
    }
    // Counted only now: the file name and the delay above use the index of the frame being drawn.
    ++m_frames;
    reportProgress();
    return m_failure;
}

FrameRecorder::Encoded FrameRecorder::encode(const Job& job)
{
    Encoded out;
    std::optional<Encoded> same;
    // The earlier job is waited for only when the pixels match, so changing frames are encoded in
    // parallel.
    if (job.before && samePixels(*job.frame, *job.before))
        same = job.beforeWork.get();
    if (job.png) {
        // The bytes are missing if encoding the earlier frame failed; this frame is then encoded
        // itself.
        if (same && same->png) {
            out.png = same->png;
        } else {
            auto bytes = render::PngEncoder::encode(job.frame->get(), render::PngEncoder::Effort::Fastest);
            if (!bytes)
                return {bytes.error(), nullptr, nullptr};
            out.png = std::make_shared<const std::string>(std::move(*bytes));
        }
        // Reused bytes are written as well, since each frame has its own numbered file.
        out.written = render::PictureFile::write(*job.png, *out.png);
    }
    if (job.gif && same && same->indices) {
        out.indices = same->indices;
    } else if (job.gif) {
        const render::Surface& f = *job.frame;
        render::Surface small = render::BoxBlur::downsample(f.get(), 0, 0, f.width(), f.height(), job.gifFactor);
        out.indices = std::make_shared<const std::vector<uint8_t>>(Palette::quantise(small));
    }
    return out;
}

platform::Status FrameRecorder::collectOldest()
{
    // Moved out before the pop, which destroys the queue's entry; `done` below refers into the
    // state this future keeps alive.
    Pending oldest = std::move(m_pending.front());
    m_pending.pop_front();
    const Encoded& done = oldest.work.get();
    if (!done.written.ok() && m_failure.ok())
        m_failure = done.written;
    // After a failure no more frames go to the GIF, as finish() will not complete it.
    if (m_gif && m_failure.ok() && done.indices) {
        // One thread stores them, so in the order given.
        m_gifStored.push_back(m_gifStage->submit([gif = m_gif.get(), indices = done.indices, delay = oldest.delay] {
            return gif->addFrame(*indices, delay);
        }));
    }
    collectStored(false);
    return m_failure;
}

void FrameRecorder::collectStored(bool all)
{
    // Looks at the front only, keeping the order. Without `all` it blocks just while more than
    // m_inFlightLimit frames are queued, which bounds the indices held in memory.
    while (!m_gifStored.empty() &&
           (all || m_gifStored.size() > m_inFlightLimit || m_gifStored.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
        platform::Status stored = m_gifStored.front().get();
        m_gifStored.pop_front();
        if (!stored.ok() && m_failure.ok())
            m_failure = stored;
    }
}

void FrameRecorder::reportProgress()
{
    if (!m_progress)
        return;
    *m_progress << "\r\033[Kframes written " << m_frames;
    // One is added for frame 0: 2 seconds at 10 fps make 21 frames. The slack matches advanceTo():
    // 0.29 * 100 falls just under 29 in floating point and would lose a frame.
    if (m_options.duration > 0)
        *m_progress << " of " << static_cast<size_t>(std::floor(m_options.duration * m_options.fps + 1e-9)) + 1;
    m_progress->flush();
    m_progressShown = true;
}

void FrameRecorder::clearProgress()
{
    if (!m_progressShown)
        return;
    *m_progress << "\r\033[K";
    m_progress->flush();
    m_progressShown = false;
}

platform::Status FrameRecorder::finish()
{
    if (m_finished)
        return m_failure;
    m_finished = true;
    // The status can be dropped because m_failure keeps it; every job is collected even after a
    // failure. This comes before collectStored(true), since collecting adds to the GIF's queue.
    while (!m_pending.empty())
        (void)collectOldest();
    collectStored(true);
    m_lastFrame.reset();
    m_lastWork = {};
    m_renderer = render::Renderer(); // what it kept holds objects of the phone, which ends with the run
    clearProgress();
    // One failed frame means that neither the sheet nor the GIF is written.
    DW_TRY(m_failure);
    if (m_sheet)
        DW_TRY(m_sheet->finish());
    if (m_options.gif) {
        // The writer is made by the first frame, so without one there is no size to write a GIF
        // with.
        if (!m_gif)
            return render::PictureFile::failure(*m_options.gif, "no frames were drawn");
        DW_TRY(m_gif->finish());
    }
    return {};
}

} // namespace sim
