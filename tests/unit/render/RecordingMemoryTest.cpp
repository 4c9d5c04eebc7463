// What a recording keeps while it runs: a finished job lets go of what it held (a frame, the
// frame before it) even while its answer is kept, so a long recording holds a few frames, not
// every one; and the frames' surfaces come back to be drawn into again.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include <pictures/SurfacePool.h>
#include <pictures/WorkerPool.h>

namespace {

TEST(RecordingMemory, AJobLetsGoOfWhatItHoldsBeforeItsAnswerIsGiven)
{
    sim::WorkerPool pool(2);
    // Each job holds a frame of its own and the answer of the one before, as a recording's do.
    std::vector<std::weak_ptr<int>> frames;
    std::shared_future<int> before;
    for (int k = 0; k < 5; ++k) {
        auto frame = std::make_shared<int>(k);
        frames.push_back(frame);
        before = pool.submit([frame, before] { return *frame + (before.valid() ? before.get() : 0); }).share();
    }
    EXPECT_EQ(before.get(), 0 + 1 + 2 + 3 + 4);
    for (size_t k = 0; k < frames.size(); ++k)
        EXPECT_TRUE(frames[k].expired()) << "frame " << k << " is still held";

    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watched = held;
    auto failed = pool.submit([held = std::move(held)]() -> int { throw std::runtime_error("no"); });
    EXPECT_THROW(failed.get(), std::runtime_error);
    EXPECT_TRUE(watched.expired());

    int ran = 0;
    pool.submit([&ran] { ++ran; }).get();
    EXPECT_EQ(ran, 1);
}

TEST(RecordingMemory, ASurfaceLetGoIsTakenAgainAndOneThatOutlivesItsPoolIsFreed)
{
    auto pool = sim::SurfacePool::create();
    EXPECT_FALSE(pool->take()); // nothing given back yet
    render::Surface first = render::Surface::create(8, 4);
    const uint8_t* pixels = first.data();
    auto shared = pool->share(std::move(first));
    auto again = shared;
    shared.reset();
    EXPECT_FALSE(pool->take()); // still held
    again.reset();
    render::Surface taken = pool->take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken.data(), pixels);
    EXPECT_FALSE(pool->take());

    auto outliving = pool->share(std::move(taken));
    pool.reset();
    outliving.reset(); // freed with no pool to go back to
}

} // namespace
