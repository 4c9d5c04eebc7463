#pragma once
// FrameRecorder: pictures of a run as it plays. It is told the run-loop time as the run
// advances and draws a frame at every multiple of 1/fps that has been reached (frame k at
// k / fps, from frame 0 at time 0), with what the screen shows at that moment. Each frame can
// go to a numbered PNG in a folder (frame-00000.png, ...), into a contact sheet and into an
// animated GIF, both written by finish(). Every output path is checked when the recorder is
// made, so a bad one fails before the run starts; each is written whole or not at all (a
// recorder destroyed without finish() leaves no sheet or GIF behind). Failures throw
// std::runtime_error naming the path.
//
// On a terminal (stderr a TTY, unless another stream is given) a progress line
// "frames written N of M" is kept up to date, M counting the frames up to `duration`; it is
// wiped by clearProgress() (before another line is printed) and by finish(). Otherwise nothing
// is printed.
//
// Use: either call runTo() with the function that runs the loop (it stops at every frame
// time), or run the loop to nextFrameTime() yourself and call advanceTo() there.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <render/Surface.h>

namespace sim {

class ContactSheet;
class GifWriter;

struct FrameRecorderOptions {
    double fps = 10;                                   // frames per second of run time, (0, 100]
    std::optional<std::filesystem::path> framesFolder; // made when missing
    std::optional<std::filesystem::path> sheet;
    std::optional<std::filesystem::path> gif;
    double duration = 0;           // the time of the last frame, for "of M" in the progress line (0: unknown)
    std::ostream* progress = nullptr; // null: stderr when it is a terminal, else none
    bool quiet = false;            // no progress line at all
};

class FrameRecorder {
public:
    // Throws std::invalid_argument for an fps out of range, std::runtime_error for a path
    // that cannot be written.
    explicit FrameRecorder(FrameRecorderOptions options);
    // The same checks of the output paths alone (the frames folder is made when missing), so a
    // command can refuse a bad one before anything runs.
    static void checkOutputs(const FrameRecorderOptions& options);
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    // The run-loop time of the next frame, in seconds.
    double nextFrameTime() const;
    // The run has reached `seconds`: draws every frame due by then with the screen as it is
    // now. `lastEvent` labels them on the contact sheet.
    void advanceTo(double seconds, std::string_view lastEvent);
    // Runs the loop (through `runUntil`, which takes run-loop seconds) to each frame time up to
    // `seconds`, drawing each frame there, then on to `seconds`.
    void runTo(double seconds, const std::function<void(double)>& runUntil, std::string_view lastEvent);
    // Writes the sheet and the GIF and wipes the progress line.
    void finish();
    // Wipes the progress line, if one shows, so that the next line printed starts clean; the
    // next frame draws it again.
    void clearProgress();
    bool showsProgress() const { return m_progress != nullptr; }

    size_t framesDrawn() const { return m_frames; }

private:
    void drawFrame(double seconds, std::string_view lastEvent);
    void reportProgress();
    std::filesystem::path frameFile(size_t index) const;

    FrameRecorderOptions m_options;
    std::unique_ptr<ContactSheet> m_sheet;
    std::unique_ptr<GifWriter> m_gif;
    std::ostream* m_progress = nullptr;
    size_t m_frames = 0;
    bool m_progressShown = false;
    bool m_finished = false;
};

} // namespace sim
