#pragma once
// NightRecorder: follows a run (a RunObserver) and gathers its NightReport. The screen only
// changes when the run loop runs an event, or at a display refresh (1/60 s) while a view's
// presented value is animating; between those instants the frame stands still. So the loop is
// run to each such instant in turn and the screen is drawn there once, at a reduced scale
// (`scale` pixels per point); the frame counts for the time until the next different one.
// Equal frames are one distinct frame (its light is measured once), and a long idle stretch
// costs one picture. A screen whose SceneKey is that of the frame shown (an event that changed
// nothing drawn, such as a ring filling inside a view at alpha 0) is that frame, and is not
// drawn; builds with assertions draw it anyway and check. At a bare refresh where only the
// alpha of views fading together animates, the frame is found from a picture of them and one
// of the screen without them (FadeRun, drawn by FadeMaker): over black (the face's parts) or
// over whatever they are blended onto (the layer and its face coming in over the lock screen),
// once the model holds at levels of its own. A fade whose screens with its views
// at full alpha and without them have the keys of the last fade's (the face fading out as it
// faded in) takes its pictures. A fade's frame is told by its levels, and is found to be a frame
// seen before where its pixels are known to be that frame's: at its first refresh, where its
// views have not yet moved a level from the picture shown, and at its end, where the screen
// drawn after it has the pixels of one shown earlier (the face come back by another fade).
// Builds with assertions draw every frame of a fade and check it.
// After each event (not at a bare refresh, where no state can change) the lanes are read:
// power, the nightstand layer, the host's display and lock, the fade timer. Events and trace
// lines come from the trace.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <render/Renderer.h>
#include <render/SceneKey.h>
#include <render/Surface.h>
#include <run/RunObserver.h>

#include "FadeMaker.h"
#include "FadeRun.h"
#include "FrameScan.h"
#include "NightReport.h"

namespace sim::report {

struct NightRecorderOptions {
    double scale = 1;             // pixels per point of the frames measured
    int thumbnailFactor = 4;      // a hover picture is the frame reduced by this factor
    size_t maxTraceLines = 20000; // kept for the page; later ones are counted only
    // A frame that stands this long gets a hover picture of its own, and so does the first of a
    // run of shorter ones after this long; the others show the latest picture made.
    double pictureInterval = 0.1;
    // The frames of a view fading over black found from one picture of it (see FadeRun), not
    // each drawn and read; false draws and reads every one.
    bool fadesFromOnePicture = true;
    // A screen with the key of the frame shown is not drawn; false draws it and compares.
    bool keysForUnchangedScreens = true;
};

class NightRecorder final : public RunObserver {
public:
    explicit NightRecorder(std::string scenarioName, NightRecorderOptions options = {});
    ~NightRecorder() override;

    void started(const Inspector& inspector) override;
    void advance(double seconds, const std::function<void(double)>& runUntil) override;
    void traceLine(double time, std::string_view category, std::string_view message) override;
    void finished() override;

    // Complete once finished() has run.
    const NightReport& report() const { return *m_report; }

private:
    void capture(bool afterEvent);
    bool fadeStep(double now);
    void endFade();
    void closeSegment(double now);
    // Lays the current frame's seconds not yet on the exposure map there (a fade's, on its run).
    void payExposure();
    void endStretch(double now);
    size_t pictureFor(double stood);
    size_t pngPicture(const render::Surface& small);
    void readLanes(double now);
    std::string layerState() const;
    void noteParts();
    size_t distinctFrame(uint64_t hash, double light);
    // `frame` (the current one, a fade's) has the pixels of `as`, which it becomes.
    void sameFrame(size_t frame, size_t as);
    // Drops the frames found the same as others, the stretches that showed them theirs.
    void foldSameFrames();

    std::string m_scenario;
    NightRecorderOptions m_options;
    const Inspector* m_inspector = nullptr;
    std::unique_ptr<NightReport> m_report;
    // One renderer for the whole run, so that what it keeps from frame to frame (the
    // wallpaper's bottom, the blurs) is drawn once; the screen is drawn into m_next and kept as
    // m_current when it differs, so that no picture allocates. Each has its scan.
    render::Renderer m_renderer;
    render::Surface m_current, m_next;
    FrameScan m_currentScan, m_nextScan;
    size_t m_currentFrame = 0;
    uint64_t m_currentHash = 0;
    std::optional<render::SceneKey> m_currentKey; // of the screen m_current shows, when it is shown
    // A fade found from its pictures (which m_fadeMaker draws), and whether the current frame
    // is one of its frames (at m_currentLevels) rather than the picture in m_current.
    std::optional<FadeRun> m_fade;
    // The last fade ended: a fade of the same views whose screens with them at full alpha and
    // without them have its keys (the face fading out as it faded in) is that one.
    std::optional<FadeRun> m_lastFade;
    // Of m_fade and m_lastFade: the keys of the screen with their views at full alpha and at 0.
    std::optional<FadeMaker::Keys> m_fadeKeys, m_lastFadeKeys;
    FadeMaker m_fadeMaker;
    bool m_currentFromFade = false;
    bool m_fadeOnPicture = false; // the fade's frame is the picture in m_current still
    FadeRun::Levels m_currentLevels;
    bool m_fadeRefused = false; // the fade under way is drawn, until the next event
    double m_segmentStart = 0;  // since the last capture
    double m_unexposed = 0;     // seconds of the current frame not yet on the exposure map
    double m_stretchStart = 0;  // since when the current frame stands
    std::unordered_map<uint64_t, size_t> m_framesByHash;
    std::vector<size_t> m_pictures; // of each distinct frame, or npos
    std::vector<std::pair<size_t, size_t>> m_sameFrames; // a frame, and the one found to have its pixels
    size_t m_lastPicture = std::string::npos;
    double m_lastPictureAt = 0;
    std::unordered_map<std::string, size_t> m_thumbnailsByBytes;
    // The pictures of m_fade's over and under thumbnails, once one of its frames has needed
    // them, and each blend of two pictures made.
    std::optional<std::pair<size_t, size_t>> m_fadePictures;
    std::map<std::tuple<size_t, size_t, uint8_t, uint8_t>, size_t> m_blendedPictures;
    float m_lastLevel = -1;
    bool m_tracedSinceCapture = true; // a trace line (a step, a host event) came since it
    bool m_finished = false;
};

} // namespace sim::report
