#include "FrameRecorder.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include <render/BoxBlur.h>
#include <render/PictureFile.h>
#include <render/PngEncoder.h>

#include "ContactSheet.h"
#include "GifWriter.h"
#include "Palette.h"
#include "Snapshot.h"

namespace sim {

namespace {

// Widest animated picture and sheet thumbnail, in pixels; frames are reduced by whole factors.
constexpr int kGifWidth = 400, kThumbnailWidth = 150;

int reduction(int width, int limit) { return std::max(1, (width + limit - 1) / limit); }

// Centiseconds frame `index` is shown for; rounding each frame's start keeps the total exact.
int delayOf(size_t index, double fps)
{
    auto start = [fps](size_t k) { return static_cast<long>(std::lround(static_cast<double>(k) * 100 / fps)); };
    return static_cast<int>(start(index + 1) - start(index));
}

} // namespace

FrameRecorder::FrameRecorder(FrameRecorderOptions options) : m_options(std::move(options))
{
    if (!(m_options.fps > 0 && m_options.fps <= 100))
        throw std::invalid_argument("frames per second must be more than 0 and at most 100");
    checkOutputs(m_options);
    if (m_options.sheet)
        m_sheet = std::make_unique<ContactSheet>(*m_options.sheet);
    if (!m_options.quiet)
        m_progress = m_options.progress ? m_options.progress : isatty(STDERR_FILENO) ? &std::cerr : nullptr;
}

void FrameRecorder::checkOutputs(const FrameRecorderOptions& options)
{
    // Each probe is removed again: only the right to write is checked.
    if (options.framesFolder) {
        std::error_code ec;
        std::filesystem::create_directories(*options.framesFolder, ec);
        if (!std::filesystem::is_directory(*options.framesFolder))
            render::PictureFile::fail(*options.framesFolder, ec ? ec.message() : "not a folder");
        render::PictureFile probe(*options.framesFolder / "frame-00000.png");
    }
    if (options.sheet)
        render::PictureFile probe(*options.sheet);
    if (options.gif)
        render::PictureFile probe(*options.gif); // the GIF itself starts with the first frame, whose size it takes
}

FrameRecorder::~FrameRecorder() = default;

double FrameRecorder::nextFrameTime() const { return static_cast<double>(m_frames) / m_options.fps; }

std::filesystem::path FrameRecorder::frameFile(size_t index) const
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05zu.png", index);
    return *m_options.framesFolder / name;
}

void FrameRecorder::advanceTo(double seconds, std::string_view lastEvent)
{
    // A hair of slack, so a time computed as k / fps elsewhere still reaches frame k.
    while (nextFrameTime() <= seconds + 1e-9)
        drawFrame(nextFrameTime(), lastEvent);
}

void FrameRecorder::runTo(double seconds, const std::function<void(double)>& runUntil, std::string_view lastEvent)
{
    while (nextFrameTime() <= seconds + 1e-9) {
        const double t = nextFrameTime();
        runUntil(t);
        drawFrame(t, lastEvent);
    }
    runUntil(seconds);
}

void FrameRecorder::drawFrame(double seconds, std::string_view lastEvent)
{
    render::Surface frame = takePicture();
    if (m_options.framesFolder)
        render::PictureFile::write(frameFile(m_frames), render::PngEncoder::encode(frame.get(), 1));
    if (m_options.gif) {
        const int factor = reduction(frame.width(), kGifWidth);
        render::Surface small = render::BoxBlur::downsample(frame.get(), 0, 0, frame.width(), frame.height(), factor);
        if (!m_gif)
            m_gif = std::make_unique<GifWriter>(*m_options.gif, small.width(), small.height());
        m_gif->addFrame(Palette::quantise(small), delayOf(m_frames, m_options.fps));
    }
    if (m_sheet) {
        const int factor = reduction(frame.width(), kThumbnailWidth);
        m_sheet->add(render::BoxBlur::downsample(frame.get(), 0, 0, frame.width(), frame.height(), factor), seconds, std::string(lastEvent));
    }
    ++m_frames;
    reportProgress();
}

void FrameRecorder::reportProgress()
{
    if (!m_progress)
        return;
    *m_progress << "\r\033[Kframes written " << m_frames;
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

void FrameRecorder::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    clearProgress();
    if (m_sheet)
        m_sheet->finish();
    if (m_options.gif) {
        if (!m_gif)
            render::PictureFile::fail(*m_options.gif, "no frames were drawn");
        m_gif->finish();
    }
}

} // namespace sim
