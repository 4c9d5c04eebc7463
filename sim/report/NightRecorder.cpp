#include "NightRecorder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <stdexcept>

#include <foundation/Clock.h>
#include <foundation/Device.h>
#include <foundation/RunLoop.h>
#include <inspect/Inspector.h>
#include <render/PngEncoder.h>
#include <render/Renderer.h>
#include <springboard/Host.h>
#include <uikit/CADisplayLink.h>
#include <uikit/UIWindow.h>

#include "EventKinds.h"

namespace sim::report {

namespace {

// The lanes whose values the light is told by.
constexpr const char* kTalliedLanes[] = {"layer", "display", "lock", "power"};

// A hidden view ends the search for its whole subtree: what moves inside it cannot be seen and
// needs no extra frames.
bool animates(const UIView* view)
{
    if (view->isHidden())
        return false;
    if (view->isAnimating())
        return true;
    for (const auto& sub : view->subviews())
        if (animates(sub.get()))
            return true;
    return false;
}

// The views whose alpha animates, when nothing else on screen animates and they all show one
// alpha now (the parts of a face fading together), or all but the first do and it holds them
// (the nightstand's layer coming in with its face); else none. A view whose animation holds its
// alpha where it is (a layer kept at 1 while its parts fade in) shows as though still.
std::vector<const UIView*> fadingViews()
{
    std::vector<const UIView*> found;
    bool other = false;
    std::function<void(const UIView&)> walk = [&](const UIView& view) {
        if (view.isHidden() || other)
            return;
        if (view.isAnimating() && !view.isHoldingAlpha()) {
            if (!view.isAnimatingAlphaOnly()) {
                other = true;
                return;
            }
            found.push_back(&view);
        }
        for (const auto& sub : view.subviews())
            walk(*sub);
    };
    for (const auto& window : UIWindow::windowsByLevel())
        walk(*window);
    auto oneAlpha = [&](size_t from) {
        return std::all_of(found.begin() + static_cast<std::ptrdiff_t>(from), found.end(),
                           [&](const UIView* v) { return v->presentedAlpha() == found[from]->presentedAlpha(); });
    };
    if (other || found.empty() || (!oneAlpha(0) && !(FadeRun::nests(found) && oneAlpha(1))))
        found.clear();
    return found;
}

bool screenAnimates()
{
    for (const auto& window : UIWindow::windowsByLevel())
        if (animates(window.get()))
            return true;
    return false;
}

// Gives nothing when the path cannot be read or holds another type, so callers can tell a missing
// value from zero.
std::optional<double> number(const Inspector& in, const char* path)
{
    auto r = in.read(path);
    if (!r)
        return std::nullopt;
    const auto& v = *r;
    if (v.is<bool>()) return v.as<bool>() ? 1.0 : 0.0;
    if (v.is<int64_t>()) return static_cast<double>(v.as<int64_t>());
    if (v.is<double>()) return v.as<double>();
    if (v.is<float>()) return static_cast<double>(v.as<float>());
    return std::nullopt;
}

// A path that cannot be read counts as false.
bool flag(const Inspector& in, const char* path) { return number(in, path).value_or(0) != 0; }

std::string powerName(int state)
{
    switch (state) {
    case 1: return "unplugged";
    case 2: return "charging";
    case 3: return "full";
    default: return "unknown";
    }
}

double seconds(int64_t nanos) { return static_cast<double>(nanos) * 1e-9; }

} // namespace

// The report exists from the start because trace lines can arrive before started(), which then
// moves them into the report of the right size.
NightRecorder::NightRecorder(std::string scenarioName, NightRecorderOptions options)
    : m_scenario(std::move(scenarioName)), m_options(options), m_report(std::make_unique<NightReport>())
{
}

NightRecorder::~NightRecorder() = default;

void NightRecorder::started(const Inspector& inspector)
{
    m_inspector = &inspector;
    const auto& screen = platform::Device::current().screen;
    m_renderer = render::Renderer(render::Renderer::Options{m_options.scale});
    const render::Renderer& renderer = m_renderer;
    auto report = std::make_unique<NightReport>(renderer.pixelWidth(), renderer.pixelHeight());
    report->scenario = m_scenario;
    report->screenWidth = screen.width;
    report->screenHeight = screen.height;
    report->screenScale = screen.scale;
    report->scale = m_options.scale;
    report->pixelWidth = renderer.pixelWidth();
    report->pixelHeight = renderer.pixelHeight();
    report->events = std::move(m_report->events); // what the trace said during boot
    report->trace = std::move(m_report->trace);
    report->traceDropped = m_report->traceDropped;
    m_report = std::move(report);
    m_segmentStart = platform::RunLoop::main().now();
    m_stretchStart = m_segmentStart;
    // There is no current frame yet, so this charges no time; it reads the lanes and makes the
    // first picture the current one.
    capture(true);
}

void NightRecorder::advance(double target, const std::function<void(double)>& runUntil)
{
    // Outside the recorded part of a run, time still has to pass, but nothing is captured.
    if (!m_inspector || m_finished) {
        runUntil(target);
        return;
    }
    // Instants are compared as whole nanoseconds, so an event and a refresh at the same time
    // compare equal.
    const int64_t until = platform::nanos(target);
    for (;;) {
        auto& loop = platform::RunLoop::main();
        const int64_t now = loop.nowNanos();
        const int64_t event = loop.nextDue();
        // While something animates, each refresh shows a new frame even without an event.
        const int64_t refresh = screenAnimates() ? CADisplayLink::frameTime(CADisplayLink::frameAfter(now)) : -1;
        // A negative time means that there is none. With an event at 500 and a refresh at 400 the
        // loop stops at 400 first, and that capture leaves the lanes alone; if both are at 500 it
        // counts as an event.
        int64_t next = event;
        if (refresh >= 0 && (next < 0 || refresh < next))
            next = refresh;
        // An instant exactly at the target is still run and captured here.
        if (next < 0 || next > until)
            break;
        runUntil(seconds(next));
        capture(next == event);
    }
    runUntil(target); // no event is due by then: only time passes
    // Each event run above was pictured; what else changes the screen is a step, which says so
    // in the trace before it acts. Without one, the screen is as the last picture shows it.
    if (m_tracedSinceCapture)
        capture(true);
}

void NightRecorder::capture(bool afterEvent)
{
    const double now = platform::RunLoop::main().now();
    m_tracedSinceCapture = false;
    closeSegment(now);
    if (afterEvent) {
        readLanes(now);
        m_fadeRefused = false;
    }
    platform::RunLoop::main().endTurn(); // the screen is drawn at the end of a turn
    // At a bare refresh nothing but presented values moved since the last capture.
    if (!afterEvent && m_options.fadesFromOnePicture && fadeStep(now))
        return;
    std::optional<render::SceneKey> key;
    if (m_options.keysForUnchangedScreens)
        key = render::SceneKey::ofScreen();
    const bool unchanged = key && m_currentKey && !m_currentFromFade && m_current && *key == *m_currentKey;
#ifdef NDEBUG
    if (unchanged) {
        endFade();
        return;
    }
#endif
    // m_next holds the frame before, which its scan read: its black rows need no clearing.
    const render::Renderer::Rows drawn = m_renderer.renderScreen(m_next, m_nextScan.blackRows());
    if (!unchanged)
        ++m_report->framesDrawn; // not the check of a key below, so that every build counts alike
    m_nextScan.rows(m_next, drawn.begin, drawn.end);
    if (m_current && !m_currentFromFade && m_nextScan.sameAs(m_next, m_currentScan, m_current)) {
        m_currentKey = std::move(key);
        endFade();
        return;
    }
    if (unchanged)
        throw std::logic_error("the screen at " + std::to_string(now) + " s has the key of the frame shown but not its picture");
    m_currentKey = std::move(key);
    m_nextScan.measure(m_next);
    if (m_currentFromFade && (m_nextScan.hash() == m_currentHash || m_nextScan.hash() == m_fade->pixelHash(m_currentLevels))) {
        // The fade ended on the frame it showed, which stands on, read from its picture now;
        // a frame with its pixels is that frame. One already seen with them (the face come back
        // by another fade) is the frame the fade showed.
        if (const auto [seen, added] = m_framesByHash.try_emplace(m_nextScan.hash(), m_currentFrame); !added && seen->second != m_currentFrame)
            sameFrame(m_currentFrame, seen->second);
        m_currentHash = m_nextScan.hash();
        payExposure();
        m_currentFromFade = false;
        endFade();
        std::swap(m_current, m_next);
        std::swap(m_currentScan, m_nextScan);
        return;
    }
    if (m_current)
        endStretch(now);
    m_currentFromFade = false;
    endFade();
    m_currentFrame = distinctFrame(m_nextScan.hash(), m_nextScan.light());
    std::swap(m_current, m_next);
    std::swap(m_currentScan, m_nextScan);
    m_stretchStart = now;
}

bool NightRecorder::fadeStep(double now)
{
    const std::vector<const UIView*> views = fadingViews();
    if (views.empty() || !m_current || (m_fade && m_fade->views() != views))
        return false;
    const FadeRun::Levels levels = FadeRun::levelsOf(views);
    if (!m_fade && !m_fadeRefused) {
        // The screen with them at full alpha and without them: a fade is the same as the last
        // one when both are (a cover at full alpha hides what is under it from the first).
        FadeMaker::Keys keys = FadeMaker::keysOf(views);
        const FadeMaker::Shown shown{&m_current, &m_currentScan, m_currentFromFade || !m_currentKey ? nullptr : &*m_currentKey};
        if (m_lastFade && m_lastFade->views() == views && m_lastFadeKeys == keys) {
#ifndef NDEBUG
            // Builds with assertions draw the fade's pictures anyway (uncounted) and check.
            size_t uncounted = 0;
            const std::optional<FadeRun> drawnAgain = m_fadeMaker.make(views, keys, shown, m_renderer, m_options.thumbnailFactor, uncounted);
            if (!drawnAgain || drawnAgain->hash({255}) != m_lastFade->hash({255}) || drawnAgain->hash({0}) != m_lastFade->hash({0}))
                throw std::logic_error("a fade at " + std::to_string(now) + " s has the keys of the last one but not its pictures");
#endif
            m_fade = std::move(m_lastFade);
            m_lastFade.reset();
        } else {
            m_fade = m_fadeMaker.make(views, keys, shown, m_renderer, m_options.thumbnailFactor, m_report->framesDrawn);
        }
        m_fadePictures.reset();
        if (m_fade)
            m_fadeKeys = std::move(keys);
    }
    if (!m_fade) {
        m_fadeRefused = true;
        return false;
    }
#ifndef NDEBUG
    // Builds with assertions draw every frame of a fade anyway (uncounted) and hold it to the model.
    if (m_fadeMaker.differenceFromScreen(*m_fade, levels, m_renderer) > FadeMaker::kTolerance)
        throw std::logic_error("the frame of a fade at " + std::to_string(now) + " s is not the one its pictures give");
#endif
    const FadeRun::Frame frame = m_fade->frame(levels);
    if (frame.hash == m_currentHash)
        return true; // the same frame stands on
    // The fade's first frame may be the picture shown (its views have not yet moved a level),
    // which then stands on as the fade's frame at these levels: what it owes from now on is the
    // fade's.
    const bool onPicture = !m_currentFromFade && m_current && std::fabs(frame.light - m_currentScan.light()) <= 1e-9 * m_currentScan.light() &&
                           m_fade->pixelHash(levels) == m_currentHash;
    if (onPicture) {
        payExposure();
        m_framesByHash.try_emplace(frame.hash, m_currentFrame);
        m_currentHash = frame.hash;
    } else {
        endStretch(now);
        m_currentFrame = distinctFrame(frame.hash, frame.light);
        m_stretchStart = now;
    }
    m_currentFromFade = true;
    m_fadeOnPicture = onPicture;
    m_currentKey.reset();
    m_currentLevels = levels;
    return true;
}

void NightRecorder::endFade()
{
    if (!m_fade)
        return;
    m_fade->payInto(m_report->exposure);
    m_lastFade = std::move(m_fade);
    m_lastFadeKeys = std::move(m_fadeKeys);
    m_fade.reset();
    m_fadeKeys.reset();
}

void NightRecorder::closeSegment(double now)
{
    const double d = now - m_segmentStart;
    m_segmentStart = now;
    // Several captures at one instant add nothing, and before the first picture there is no frame
    // to charge.
    if (!(d > 0) || !m_current)
        return;
    ReportFrame& f = m_report->frames[m_currentFrame];
    f.seconds += d;
    // Gathered over the whole stretch, so three one-second segments of one frame cost a single
    // pass over the exposure map, with 3 seconds.
    m_unexposed += d;
    for (const char* lane : kTalliedLanes) {
        // A lane that was never noted is tallied under the empty value, so each lane's tallies add
        // up to the same time.
        StateTally& t = m_report->tallies[lane][m_report->lanes.current(lane)];
        t.seconds += d;
        if (f.light > 0)
            t.litSeconds += d;
        // A frame of light 0.02 that stands for 10 seconds adds 0.2.
        t.dose += f.light * d;
    }
}

void NightRecorder::payExposure()
{
    if (m_unexposed > 0 && m_currentFromFade)
        m_fade->owe(m_currentLevels, m_unexposed);
    else if (m_unexposed > 0)
        m_report->exposure.add(m_currentScan, m_unexposed);
    m_unexposed = 0;
}

void NightRecorder::endStretch(double now)
{
    payExposure();
    const double stood = now - m_stretchStart;
    if (!(stood > 0))
        return; // replaced at the instant it was drawn: never on screen
    auto& shown = m_report->shown;
    if (!shown.empty() && shown.back().frame == m_currentFrame && shown.back().end >= m_stretchStart) {
        shown.back().end = now; // back after one that was never on screen
        return;
    }
    shown.push_back({m_stretchStart, now, m_currentFrame, pictureFor(stood)});
}

size_t NightRecorder::pictureFor(double stood)
{
    size_t& own = m_pictures[m_currentFrame];
    const double every = m_options.pictureInterval;
    if (own == std::string::npos &&
        (stood >= every || m_lastPicture == std::string::npos || m_stretchStart - m_lastPictureAt >= every)) {
        if (m_currentFromFade && !m_fadeOnPicture) {
            // A fade's frame is its two pictures blended, which the page does from theirs.
            if (!m_fadePictures)
                m_fadePictures.emplace(pngPicture(m_fade->overThumbnail()),
                                       m_fade->underThumbnail() ? pngPicture(m_fade->underThumbnail()) : std::string::npos);
            const auto [over, under] = *m_fadePictures;
            auto [b, added] = m_blendedPictures.try_emplace({over, under, m_currentLevels.outer, m_currentLevels.inner}, m_report->thumbnails.size());
            if (added)
                m_report->thumbnails.push_back({{}, over, under, m_currentLevels.outer, m_currentLevels.inner});
            own = b->second;
        } else {
            own = pngPicture(m_currentScan.reduced(m_current, m_options.thumbnailFactor));
        }
    }
    if (own == std::string::npos)
        return m_lastPicture;
    m_lastPicture = own;
    m_lastPictureAt = m_stretchStart;
    return own;
}

size_t NightRecorder::pngPicture(const render::Surface& small)
{
    m_report->thumbnailWidth = small.width();
    m_report->thumbnailHeight = small.height();
    auto [t, added] =
        m_thumbnailsByBytes.try_emplace(render::PngEncoder::encode(small.get(), render::PngEncoder::Effort::Fastest).value(), m_report->thumbnails.size());
    if (added)
        m_report->thumbnails.push_back({t->first});
    return t->second;
}

void NightRecorder::sameFrame(size_t frame, size_t as)
{
    // Its time so far is the other's, and so is every name it was found by; the stretches that
    // showed it are told at the end, when the frames are numbered again without it.
    m_report->frames[as].seconds += m_report->frames[frame].seconds;
    m_report->frames[frame].seconds = 0;
    for (auto& [hash, index] : m_framesByHash)
        if (index == frame)
            index = as;
    m_sameFrames.emplace_back(frame, as);
    if (m_pictures[as] == std::string::npos)
        m_pictures[as] = m_pictures[frame];
    m_currentFrame = as;
}

void NightRecorder::foldSameFrames()
{
    if (m_sameFrames.empty())
        return;
    auto& frames = m_report->frames;
    std::vector<size_t> as(frames.size());
    std::iota(as.begin(), as.end(), size_t{0});
    for (const auto& [frame, other] : m_sameFrames)
        as[frame] = other;
    // Each frame's own index among those kept, through however many it was found the same as.
    auto root = [&](size_t f) {
        while (as[f] != f)
            f = as[f];
        return f;
    };
    std::vector<size_t> number(frames.size(), 0);
    std::vector<ReportFrame> kept;
    for (size_t f = 0; f < frames.size(); ++f)
        if (root(f) == f) {
            number[f] = kept.size();
            kept.push_back(frames[f]);
        }
    for (ShownFrame& shown : m_report->shown)
        shown.frame = number[root(shown.frame)];
    frames = std::move(kept);
}

size_t NightRecorder::distinctFrame(uint64_t hash, double light)
{
    const uint64_t h = hash;
    m_currentHash = hash;
    if (auto it = m_framesByHash.find(h); it != m_framesByHash.end())
        return it->second;
    m_report->frames.push_back({light, 0});
    m_pictures.push_back(std::string::npos);
    m_framesByHash.emplace(h, m_report->frames.size() - 1);
    return m_report->frames.size() - 1;
}

// The first match wins, so the order of the tests ranks the states: a charging animation hides a
// quick reply, and "face" is what remains.
std::string NightRecorder::layerState() const
{
    const Inspector& in = *m_inspector;
    auto alpha = number(in, "controller.view.alpha");
    if (!alpha)
        return "hidden"; // no nightstand yet
    if (*alpha <= 0)
        return flag(in, "controller.isAsleep") ? "leaving" : "hidden";
    if (flag(in, "controller.isAnimating"))
        return "charging animation";
    if (flag(in, "controller.notificationView.isShowingQuickReply"))
        return "quick reply";
    if (number(in, "controller.notificationView.view.alpha").value_or(0) > 0)
        return "quick look";
    if (flag(in, "controller.displayOff"))
        return "faded";
    return "face";
}

void NightRecorder::readLanes(double now)
{
    auto& lanes = m_report->lanes;
    const auto& device = platform::Device::current();
    lanes.note("power", now, powerName(device.batteryState));
    if (device.batteryLevel != m_lastLevel) {
        m_lastLevel = device.batteryLevel;
        m_report->batteryLevel.emplace_back(now, static_cast<double>(device.batteryLevel));
    }
    const std::string layer = layerState();
    lanes.note("layer", now, layer);
    // Tried again at each reading of the face until at least one part is found.
    if (layer == "face" && m_report->parts.empty())
        noteParts();
    if (auto* host = springboard::Host::current()) {
        lanes.note("display", now, host->state().displayOn ? "on" : "off");
        lanes.note("lock", now, host->state().locked ? "locked" : "unlocked");
    }
    lanes.note("fade timer", now, flag(*m_inspector, "controller.fadeTimer.isValid") ? "pending" : "none");
    // The setting is kept in single precision: 0.4 reads 0.4000000059604645, shown as 0.4.
    if (auto b = number(*m_inspector, "settings.brightness")) {
        const double setting = std::round(*b * 1e6) / 1e6;
        // Only repeats in a row are dropped: 0.4, 0.4, 0.2, 0.4 is kept as 0.4, 0.2, 0.4.
        if (m_report->brightnessSettings.empty() || m_report->brightnessSettings.back() != setting)
            m_report->brightnessSettings.push_back(setting);
    }
}

void NightRecorder::noteParts()
{
    static constexpr std::pair<const char*, const char*> parts[] = {
        {"the clock", "controller.timeDisplay.view.frame"},
        {"the charging ring", "controller.chargingView.view.frame"},
        {"the notification indicator", "controller.indicatorView.view.frame"},
    };
    for (const auto& [name, path] : parts) {
        auto r = m_inspector->read(path);
        // A part whose frame cannot be read is left out.
        if (r && r->is<CGRect>()) {
            const CGRect f = r->as<CGRect>();
            m_report->parts.push_back({name, f.origin.x, f.origin.y, f.size.width, f.size.height});
        }
    }
}

void NightRecorder::traceLine(double time, std::string_view category, std::string_view message)
{
    m_tracedSinceCapture = true;
    // Events are kept whatever the limit on trace lines.
    if (auto kind = eventKindOf(category, message); !kind.empty())
        m_report->events.push_back({time, kind, std::string(message)});
    if (m_report->trace.size() < m_options.maxTraceLines)
        m_report->trace.push_back({time, std::string(category), std::string(message)});
    else
        ++m_report->traceDropped;
}

void NightRecorder::finished()
{
    if (m_finished || !m_inspector)
        return;
    const double now = platform::RunLoop::main().now();
    closeSegment(now);
    if (m_current)
        endStretch(now);
    m_currentFromFade = false;
    endFade();
    foldSameFrames();
    m_report->lanes.close(now);
    m_report->duration = now;
    m_report->pictureInterval = m_options.pictureInterval;
    m_finished = true;
    // What the renderer keeps holds objects of the phone (the wallpaper), which ends with the
    // run; the report outlives it.
    m_renderer = render::Renderer();
    m_currentKey.reset(); // they hold images and fonts too
    m_fadeKeys.reset();
    m_lastFadeKeys.reset();
    m_current = render::Surface();
    m_next = render::Surface();
    m_fadeMaker.clear();
}

} // namespace sim::report
