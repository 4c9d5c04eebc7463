#pragma once
// FrameRecorder: pictures of a run as it plays. It is told the run-loop time as the run
// advances and draws a frame at every multiple of 1/fps that has been reached (frame k at
// k / fps, from frame 0 at time 0), with what the screen shows at that moment. Each frame can
// go to a numbered PNG in a folder (frame-00000.png, ...), into a contact sheet and into an
// animated GIF, both written by finish(). Every output path is checked when the recorder is
// made, so a bad one fails before the run starts; each is written whole or not at all (a
// recorder destroyed without finish() leaves no sheet or GIF behind). Failures are Errors
// naming the path.
//
// Frames are drawn on the calling thread, in order; what follows the drawing (PNG encoding and
// writing, the GIF's scaling and palette; for a frame with the pixels of the one before, its
// bytes and indices again) runs on worker threads, one frame a job, and the
// GIF's own thread takes the frames back in order, so the files are the same from run to run. At most a
// few frames more than there are workers wait at once: drawing waits for the oldest when that
// many do. A frame that fails to be written is reported by the next call that returns a
// Status (frames drawn after it may still be written).
//
// On a terminal (stderr a TTY, unless another stream is given) a progress line
// "frames written N of M" is kept up to date, M counting the frames up to `duration`; it is
// wiped by clearProgress() (before another line is printed) and by finish(). Otherwise nothing
// is printed.
//
// Use: either call runTo() with the function that runs the loop (it stops at every frame
// time), or run the loop to nextFrameTime() yourself and call advanceTo() there.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <foundation/Result.h>
#include <render/PictureFile.h>
#include <render/Renderer.h>
#include <render/Surface.h>

namespace sim {

class ContactSheet;
class GifWriter;
class SurfacePool;
class WorkerPool;

struct FrameRecorderOptions {
    double fps = 10;                                   // frames per second of run time, (0, 100]
    std::optional<std::filesystem::path> framesFolder; // made when missing
    std::optional<std::filesystem::path> sheet;
    std::optional<std::filesystem::path> gif;
    double duration = 0;           // the time of the last frame, for "of M" in the progress line (0: unknown)
    std::ostream* progress = nullptr; // null: stderr when it is a terminal, else none
    bool quiet = false;            // no progress line at all
    unsigned workers = 0;          // threads for encoding and writing (0: one per processor the process may use, at most 8)
};

class FrameRecorder {
public:
    // Fails for an fps out of range or a path that cannot be written.
    [[nodiscard]] static platform::Result<std::unique_ptr<FrameRecorder>> create(FrameRecorderOptions options);
    // The same checks of the output paths alone (the frames folder is made when missing), so a
    // command can refuse a bad one before anything runs.
    [[nodiscard]] static platform::Status checkOutputs(const FrameRecorderOptions& options);
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    // The run-loop time of the next frame, in seconds.
    double nextFrameTime() const;
    // The run has reached `seconds`: draws every frame due by then with the screen as it is
    // now. `lastEvent` labels them on the contact sheet.
    [[nodiscard]] platform::Status advanceTo(double seconds, std::string_view lastEvent);
    // Runs the loop (through `runUntil`, which takes run-loop seconds) to each frame time up to
    // `seconds`, drawing each frame there, then on to `seconds`.
    [[nodiscard]] platform::Status runTo(double seconds, const std::function<void(double)>& runUntil, std::string_view lastEvent);
    // Waits for every frame, writes the sheet and the GIF and wipes the progress line.
    [[nodiscard]] platform::Status finish();
    // Wipes the progress line, if one shows, so that the next line printed starts clean; the
    // next frame draws it again.
    void clearProgress();
    bool showsProgress() const { return m_progress != nullptr; }

    size_t framesDrawn() const { return m_frames; }

private:
    // What a worker hands back for a frame: its PNG bytes and its palette indices for the GIF
    // (null without them). The next frame's job reads them when its pixels are the same.
    struct Encoded {
        platform::Status written;
        std::shared_ptr<const std::string> png;
        std::shared_ptr<const std::vector<uint8_t>> indices;
    };
    struct Pending {
        std::shared_future<Encoded> work;
        int delay; // centiseconds, for the GIF
    };

    // One frame's work: `frame` to `png` (when frames are written) and to the GIF's indices.
    struct Job {
        std::shared_ptr<const render::Surface> frame, before;
        std::shared_future<Encoded> beforeWork;
        std::optional<std::filesystem::path> png;
        bool gif;
        int gifFactor;
    };

    explicit FrameRecorder(FrameRecorderOptions options);
    // Runs on a worker. A worker that takes a job finds the one before it started already (the
    // pool runs jobs in order), so waiting for that one's answer cannot wait for ever.
    static Encoded encode(const Job& job);
    platform::Status drawFrame(double seconds, std::string_view lastEvent);
    // Takes back the oldest frame's work (waiting for it), giving its indices to the GIF.
    platform::Status collectOldest();
    // Notes the GIF frames stored by now; with `all`, waits for every one.
    void collectStored(bool all);
    void reportProgress();
    std::filesystem::path frameFile(size_t index) const;

    FrameRecorderOptions m_options;
    std::unique_ptr<ContactSheet> m_sheet;
    std::unique_ptr<GifWriter> m_gif;
    std::optional<render::PictureFile> m_gifFile; // until the first frame gives the GIF its size
    render::Renderer m_renderer;
    std::shared_ptr<SurfacePool> m_surfaces; // made before the workers, which give surfaces back
    std::unique_ptr<WorkerPool> m_workers;
    std::deque<Pending> m_pending;
    // The frame before, and its job: a still screen is encoded once, its bytes written again.
    std::shared_ptr<const render::Surface> m_lastFrame;
    std::shared_future<Encoded> m_lastWork;
    size_t m_inFlightLimit = 1;
    platform::Status m_failure; // the first frame that could not be written
    // The GIF's own thread, which stores the frames (changed rectangle, LZW) in the order they
    // come; made after m_gif, so it ends first.
    std::unique_ptr<WorkerPool> m_gifStage;
    std::deque<std::future<platform::Status>> m_gifStored;
    std::ostream* m_progress = nullptr;
    size_t m_frames = 0;
    bool m_progressShown = false;
    bool m_finished = false;
};

} // namespace sim
