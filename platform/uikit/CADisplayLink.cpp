/*
 * Drives display links from the main run loop at a fixed frame rate. One pending event serves all
 * running links: reschedule books it when a link wants frames and cancels it when none does, and
 * tick calls the links in order, then books the next frame. The list and the event are shared
 * state tied to the current process, so a change to a listed link must end in reschedule to keep
 * the two in step.
 */
#include "CADisplayLink.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <foundation/Process.h>
#include <runtime/MessageSend.h>

struct CADisplayLink::Frames {
    std::vector<rt::Ref<CADisplayLink>> links; // added and valid, in the order they were added
    platform::RunLoop::EventId event = 0;       // the pending refresh, 0 when none
    unsigned process = 0;
};

CADisplayLink::Frames& CADisplayLink::frames()
{
    static Frames f;
    auto& p = platform::Process::current();
    // A new process starts with an empty list; the old event's id is forgotten rather than
    // cancelled, and the teardown is registered once per process.
    if (f.process != p.serial()) {
        f.links.clear();
        f.event = 0;
        f.process = p.serial();
        // Let go of the links (and what their callbacks hold) while the process's classes live.
        p.addTeardown([] {
            auto links = std::move(frames().links);
            frames().event = 0;
        });
    }
    return f;
}

CADisplayLink::~CADisplayLink() = default;

rt::Ref<CADisplayLink> CADisplayLink::displayLink(id target, SEL selector)
{
    if (!target || !selector)
        return nullptr;
    // A colon in the selector's name means it takes an argument: "tick:" is sent the link, "tick"
    // is sent nothing.
    bool takesLink = std::string_view(sel_getName(selector)).find(':') != std::string_view::npos;
    return displayLink([target = Id(target), selector, takesLink](CADisplayLink* link) {
        if (takesLink)
            rt::send<void>(target.get(), selector, static_cast<id>(link));
        else
            rt::send<void>(target.get(), selector);
    });
}

// Adding half the rate before dividing rounds to the nearest nanosecond: at 60 frames a second,
// frame 1 would fall at 16,666,667.
int64_t CADisplayLink::frameTime(int64_t k) { return (k * 1'000'000'000 + kFramesPerSecond / 2) / kFramesPerSecond; }

int64_t CADisplayLink::frameAfter(int64_t nanos)
{
    // Whole seconds and the remainder are scaled apart, since multiplying a large nanos by the
    // rate could overflow. The loops then correct this estimate to the first frame strictly later
    // than nanos, so exactly at frame 1's time the answer is 2.
    int64_t k = nanos / 1'000'000'000 * kFramesPerSecond + (nanos % 1'000'000'000) * kFramesPerSecond / 1'000'000'000;
    while (k > 0 && frameTime(k - 1) > nanos)
        --k;
    while (frameTime(k) <= nanos)
        ++k;
    return k;
}

size_t CADisplayLink::runningCount()
{
    auto& links = frames().links;
    return static_cast<size_t>(std::count_if(links.begin(), links.end(), [](auto& l) { return l->isRunning(); }));
}

void CADisplayLink::reschedule(Frames& f)
{
    bool wanted = std::any_of(f.links.begin(), f.links.end(), [](auto& l) { return l->isRunning(); });
    auto& loop = platform::RunLoop::main();
    if (wanted && !f.event) {
        int64_t k = frameAfter(loop.nowNanos());
        f.event = loop.scheduleAt(frameTime(k), [k] { tick(k); });
    } else if (!wanted && f.event) {
        loop.cancel(f.event);
        f.event = 0;
    }
}

void CADisplayLink::tick(int64_t frame)
{
    Frames& f = frames();
    // The event has fired, so its id is cleared first; otherwise reschedule would take it as still
    // pending and book no further frame.
    f.event = 0;
    int64_t t = frameTime(frame);
    auto links = f.links; // callbacks may add, pause or invalidate links
    for (auto& link : links) {
        if (!link->isRunning())
            continue;
        link->m_timestamp = t;
        // While this is set, invalidate leaves m_callback alone, as clearing it would destroy the
        // function that is running; it is cleared below instead.
        link->m_ticking = true;
        link->m_callback(link.get());
        link->m_ticking = false;
        if (!link->m_valid)
            link->m_callback = nullptr;
    }
    reschedule(f);
}

void CADisplayLink::addToMainRunLoop()
{
    if (!m_valid || m_added)
        return;
    m_added = true;
    Frames& f = frames();
    f.links.emplace_back(this);
    reschedule(f);
}

void CADisplayLink::setPaused(bool paused)
{
    m_paused = paused;
    // A link not yet added has no say in the event; addToMainRunLoop takes its paused state into
    // account later.
    if (m_added && m_valid)
        reschedule(frames());
}

void CADisplayLink::invalidate()
{
    if (!m_valid)
        return;
    rt::Ref<CADisplayLink> keep(this); // the run loop's reference may be the last one
    m_valid = false;
    if (!m_ticking)
        m_callback = nullptr;
    if (m_added) {
        Frames& f = frames();
        std::erase_if(f.links, [this](auto& l) { return l.get() == this; });
        reschedule(f);
    }
}

Class CADisplayLink::class_()
{
    return rt::ClassBuilder::subclass<CADisplayLink, NSObject>("CADisplayLink", [](rt::ClassBuilder& b) {
        b.classMethod("displayLinkWithTarget:selector:",
                      +[](id, SEL, id target, SEL selector) { return Id(CADisplayLink::displayLink(target, selector)); });
        // The run loop and mode arguments are ignored.
        b.method("addToRunLoop:forMode:", +[](id self, SEL, id, id) { static_cast<CADisplayLink*>(self)->addToMainRunLoop(); });
        b.member<&CADisplayLink::invalidate>("invalidate");
        b.member<&CADisplayLink::isPaused>("isPaused");
        b.member<&CADisplayLink::setPaused>("setPaused:");
        b.member<&CADisplayLink::timestamp>("timestamp");
        b.member<&CADisplayLink::duration>("duration");
    });
}
