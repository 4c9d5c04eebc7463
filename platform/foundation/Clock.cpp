/*
 * Scales steady-clock time by a speed, and lets a sleeping wait be cut short through a flag and
 * condition variable under one mutex.
 */
#include "Clock.h"

#include <condition_variable>
#include <mutex>

namespace platform {

struct WallClock::Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool interrupted = false;
};

WallClock::WallClock() : m_base(std::chrono::steady_clock::now()), m_waiter(new Waiter) {}

WallClock::~WallClock() { delete m_waiter; }

int64_t WallClock::elapsedNanos() const
{
    auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_base).count();
    return m_baseElapsed + static_cast<int64_t>(static_cast<double>(real) * m_speed);
}

void WallClock::setSpeed(double speed)
{
    // Banks time at the old speed before base and speed change, so the clock doesn't leap: 10 real
    // seconds at speed 2 bank 20.
    m_baseElapsed = elapsedNanos();
    m_base = std::chrono::steady_clock::now();
    m_speed = speed > 0 ? speed : 1.0;
}

void WallClock::waitUntil(int64_t t)
{
    std::unique_lock lock(m_waiter->mutex);
    while (!m_waiter->interrupted) {
        int64_t left = t - nowNanos();
        if (left <= 0)
            break;
        // Clock time to real time: 10 s left at speed 2 sleeps 5 s.
        auto real = std::chrono::nanoseconds(static_cast<int64_t>(static_cast<double>(left) / m_speed));
        m_waiter->cv.wait_for(lock, real);
    }
    // Cleared on exit, so an interrupt raised before a wait ends that wait at once.
    m_waiter->interrupted = false;
}

void WallClock::interrupt()
{
    std::lock_guard lock(m_waiter->mutex);
    m_waiter->interrupted = true;
    m_waiter->cv.notify_all();
}

} // namespace platform
