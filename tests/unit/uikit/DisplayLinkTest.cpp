/*
 * Drives CADisplayLink on the fixture's simulated clock and checks when its callbacks run, what
 * stays scheduled and who keeps a link alive. A link does nothing until it is added to the main
 * run loop; from then on, running links share one pending refresh, which goes away once no
 * unpaused link is left. Tests move time on with runUntil, then read the callbacks' counts
 * together with the loop's pending count. The later tests follow ownership through retain counts
 * and destructor counters.
 */
#include <vector>

#include <runtime/MessageSend.h>
#include <uikit/CADisplayLink.h>

#include "ProcessFixture.h"

namespace {

using DisplayLink = ProcessTest;

TEST_F(DisplayLink, FrameTimesAreWholeMultiplesOfASixtiethRounded)
{
    // One frame is 16,666,666.67 ns, so frame 1 rounds up to 16,666,667 while frame 3 is exactly
    // 50,000,000. Rounding the multiple and not the single frame keeps the error from adding up:
    // frame 60 is exactly one second.
    EXPECT_EQ(CADisplayLink::frameTime(0), 0);
    EXPECT_EQ(CADisplayLink::frameTime(1), 16'666'667);
    EXPECT_EQ(CADisplayLink::frameTime(3), 50'000'000);
    EXPECT_EQ(CADisplayLink::frameTime(60), 1'000'000'000);
    EXPECT_EQ(CADisplayLink::frameAfter(0), 1);
    // frameAfter is strictly later than its argument: one nanosecond before frame 1 gives 1, but
    // the very time of frame 1 gives 2. A tick that asks for its successor therefore can't get its
    // own frame again.
    EXPECT_EQ(CADisplayLink::frameAfter(16'666'666), 1);
    EXPECT_EQ(CADisplayLink::frameAfter(16'666'667), 2);
    EXPECT_EQ(CADisplayLink::frameAfter(999'999'999), 60);
    EXPECT_EQ(CADisplayLink::frameAfter(1'000'000'000), 61);
}

TEST_F(DisplayLink, TicksOnEveryFrameOnlyWhileSubscribed)
{
    std::vector<int64_t> ticks;
    auto link = CADisplayLink::displayLink([&](CADisplayLink* l) { ticks.push_back(l->timestampNanos()); });
    EXPECT_EQ(loop().pendingCount(), 0u); // made but not added: nothing scheduled
    runUntil(0.01);
    link->addToMainRunLoop();
    link->addToMainRunLoop(); // twice is once
    runUntil(0.1);
    ASSERT_EQ(ticks.size(), 6u); // frames 1 to 6: 16.7 ms to 100 ms
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], CADisplayLink::frameTime(static_cast<int64_t>(i) + 1));
    EXPECT_EQ(loop().pendingCount(), 1u);

    link->invalidate();
    EXPECT_EQ(loop().pendingCount(), 0u);
    EXPECT_EQ(CADisplayLink::runningCount(), 0u);
    runUntil(10);
    EXPECT_EQ(ticks.size(), 6u);
    EXPECT_DOUBLE_EQ(now(), 10); // the loop jumped straight there
}

TEST_F(DisplayLink, LinksShareOneRefreshAndTheLastToLeaveStopsIt)
{
    std::vector<int> order;
    auto a = CADisplayLink::displayLink([&](CADisplayLink*) { order.push_back(1); });
    auto b = CADisplayLink::displayLink([&](CADisplayLink*) { order.push_back(2); });
    a->addToMainRunLoop();
    b->addToMainRunLoop();
    EXPECT_EQ(loop().pendingCount(), 1u);
    runUntil(1.0 / 60);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    a->invalidate();
    EXPECT_EQ(loop().pendingCount(), 1u);
    b->setPaused(true); // a paused link keeps nothing going
    EXPECT_EQ(loop().pendingCount(), 0u);
    // Resuming needs no second addToMainRunLoop: the link stayed subscribed while paused and ticks
    // on the next frame.
    b->setPaused(false);
    runUntil(2.0 / 60);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}

TEST_F(DisplayLink, InvalidatingFromItsOwnCallbackEndsItAfterThatTick)
{
    int ticks = 0;
    struct Witness {
        explicit Witness(int* d) : deaths(d) {}
        ~Witness() { ++*deaths; }
        int* deaths;
    };
    int deaths = 0;
    auto witness = std::make_shared<Witness>(&deaths);
    // The shared_ptr is captured by value, so the witness lives as long as the stored callback
    // does.
    auto link = CADisplayLink::displayLink([&ticks, witness](CADisplayLink* l) {
        if (++ticks == 3)
            l->invalidate();
    });
    witness.reset();
    link->addToMainRunLoop();
    link = nullptr; // the run loop holds it
    runUntil(1);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(deaths, 1); // its captures were let go
    EXPECT_EQ(loop().pendingCount(), 0u);
}

class Frames : public NSObject {
protected:
    friend struct rt::Factory;
    Frames() = default;

public:
    static Class class_()
    {
        return rt::ClassBuilder::subclass<Frames, NSObject>("Frames", [](rt::ClassBuilder& b) {
            b.method("step:", +[](id self, SEL, id link) {
                auto* f = static_cast<Frames*>(self);
                // Counting comes before the test, so the second message is the one that
                // invalidates the link.
                ++f->count;
                if (f->count == 2)
                    static_cast<CADisplayLink*>(link)->invalidate();
            });
        });
    }
    int count = 0;
};

TEST_F(DisplayLink, TargetAndSelectorThroughTheRunTimeRetainTheTargetUntilInvalidated)
{
    auto target = rt::make<Frames>();
    Id link = rt::send<Id>(CADisplayLink::class_(), DW_SEL("displayLinkWithTarget:selector:"), static_cast<id>(target.get()),
                           sel_registerName("step:"));
    ASSERT_TRUE(link);
    // One reference is the test's own and one is the link's.
    EXPECT_EQ(target->retainCount(), 2u);
    rt::send<void>(link.get(), DW_SEL("addToRunLoop:forMode:"), static_cast<id>(nullptr), static_cast<id>(nullptr));
    runUntil(1);
    EXPECT_EQ(target->count, 2);
    // The link object is still held here, so the target was released by invalidate and not by the
    // link's destruction.
    EXPECT_EQ(target->retainCount(), 1u);
}

TEST_F(DisplayLink, EndingTheProcessDropsRunningLinks)
{
    int deaths = 0;
    struct Witness {
        explicit Witness(int* d) : deaths(d) {}
        ~Witness() { ++*deaths; }
        int* deaths;
    };
    auto witness = std::make_shared<Witness>(&deaths);
    // The returned reference dies with this statement, which leaves the run loop's hold as the one
    // thing keeping the link and its capture alive.
    CADisplayLink::displayLink([witness](CADisplayLink*) {})->addToMainRunLoop();
    witness.reset();
    EXPECT_EQ(deaths, 0);
    platform::Process::start({});
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(CADisplayLink::runningCount(), 0u);
    EXPECT_EQ(loop().pendingCount(), 0u);
}

} // namespace
