#pragma once
// NightReport: what a run's screen did, how much light it gave and where it wore the panel,
// as NightRecorder gathers it. Times are run-loop seconds from boot. Every frame that was on
// screen is here once (`frames`, with its light relative to a full-white frame of the screen),
// and `shown` says which stood from when to when, end to end over the run. figures() is the
// report as JSON (the same for the same run, to the byte once dumped): the totals, the times,
// the light dose by state, the exposure's peak and the lanes.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ExposureMap.h"
#include "Lanes.h"

namespace sim::report {

struct ReportFrame {
    double light = 0;   // 0 to 1 of a full-white frame
    double seconds = 0; // how long it was on screen, over the run
};

struct ShownFrame {
    double start = 0, end = 0;
    size_t frame = 0;
    size_t picture = 0; // index into NightReport::thumbnails: this frame's, or within an animation the latest one made
};

struct ReportEvent {
    double time = 0;
    std::string kind; // sleep, touch, button, alert, notification, respring, lock, power, failure
    std::string text;
};

struct TraceLine {
    double time = 0;
    std::string category, message;
};

// Time, lit time and light dose spent in one value of a lane.
struct StateTally {
    double seconds = 0, litSeconds = 0, dose = 0;
};

// A named part of the screen, in points, for saying where the exposure peaks.
struct ScreenPart {
    std::string name;
    double x = 0, y = 0, width = 0, height = 0;
};

// A hover picture: its PNG bytes, or, where they are empty, a frame of a fade that the page
// blends from two others as the report blends a fade's frames (FadeRun): `over`, scaled by
// `inner`, painted at `outer` on `under` (npos: black), in 8 bits.
struct HoverPicture {
    std::string png;
    size_t over = 0, under = std::string::npos;
    uint8_t outer = 255, inner = 255;
};

struct NightReport {
    explicit NightReport(int width = 0, int height = 0) : pixelWidth(width), pixelHeight(height), exposure(width, height) {}

    std::string scenario;
    double duration = 0;
    double screenWidth = 0, screenHeight = 0, screenScale = 0; // points, and the device's own pixels per point
    double scale = 1;                                          // pixels per point the frames were drawn at
    int pixelWidth = 0, pixelHeight = 0;
    std::vector<ReportFrame> frames;
    std::vector<HoverPicture> thumbnails; // equal pictures share one
    double pictureInterval = 0;          // through an animation, a picture at most this often
    int thumbnailWidth = 0, thumbnailHeight = 0;
    std::vector<ShownFrame> shown;
    Lanes lanes;
    std::vector<std::pair<double, double>> batteryLevel;              // (time, level 0 to 1) at each change
    std::vector<double> brightnessSettings;                           // every brightness the face was set to, in order
    std::map<std::string, std::map<std::string, StateTally>> tallies; // lane -> value -> tally
    std::vector<ReportEvent> events;
    std::vector<TraceLine> trace;
    size_t traceDropped = 0; // lines beyond the kept ones
    std::vector<ScreenPart> parts;
    ExposureMap exposure;
    size_t framesDrawn = 0; // pictures drawn to find the distinct frames

    double dose() const;       // full-white-screen seconds
    double litSeconds() const; // time any pixel gave light
    // The part holding a point, or "" when none does.
    std::string partAt(double x, double y) const;
    nlohmann::json figures() const;
};

} // namespace sim::report
