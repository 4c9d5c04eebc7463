#pragma once
// CADisplayLink: a callback run on every refresh of the display, 60 times a second, on the
// current process's main run loop. Refreshes fall on whole multiples of 1/60 s of the run
// loop's clock. While no link is running the loop holds no refresh event at all, so virtual
// time skips idle stretches; the first link to run schedules the next refresh and the last
// one to stop cancels it. A running link is held by its process's run loop (and holds its
// callback's captures, or its target) until it is invalidated or the process ends. Links tick
// in the order they started running.
#include <cstdint>
#include <functional>

#include <runtime/ClassBuilder.h>

class CADisplayLink final : public NSObject {
public:
    using Callback = std::function<void(CADisplayLink*)>;
    static constexpr int kFramesPerSecond = 60;

protected:
    friend struct rt::Factory;
    CADisplayLink() = default;
    explicit CADisplayLink(Callback callback) : m_callback(std::move(callback)) {}
public:
    ~CADisplayLink() override;
    static Class class_();

    // displayLinkWithTarget:selector: (the target retained until invalidate, and sent the
    // selector with the link when the selector takes an argument), or a C++ callback.
    static rt::Ref<CADisplayLink> displayLink(id target, SEL selector);
    static rt::Ref<CADisplayLink> displayLink(Callback callback) { return rt::make<CADisplayLink>(std::move(callback)); }

    // addToRunLoop:forMode: on the main run loop: starts ticking. Adding twice does nothing.
    void addToMainRunLoop();
    // Stops for good and lets go of the callback; a link that is ticking finishes that tick.
    void invalidate();
    bool isPaused() const { return m_paused; }
    // A paused link keeps its place but is not ticked and does not keep refreshes going.
    void setPaused(bool paused);
    bool isValid() const { return m_valid; }
    bool isRunning() const { return m_added && m_valid && !m_paused; }

    // Run-loop time (seconds) of the refresh being handled, or of the last one.
    double timestamp() const { return static_cast<double>(m_timestamp) * 1e-9; }
    int64_t timestampNanos() const { return m_timestamp; }
    double duration() const { return 1.0 / kFramesPerSecond; }

    // Run-loop time (nanoseconds) of refresh number k, and the number of the first refresh
    // strictly after `nanos`.
    static int64_t frameTime(int64_t k);
    static int64_t frameAfter(int64_t nanos);
    // Links of the current process that are running now.
    static size_t runningCount();

private:
    struct Frames;
    static Frames& frames();
    static void tick(int64_t frame);
    static void reschedule(Frames& f);
    Callback m_callback;
    int64_t m_timestamp = 0;
    bool m_added = false;
    bool m_valid = true;
    bool m_paused = false;
    bool m_ticking = false; // inside its own callback: invalidate lets go of it afterwards
};
