#pragma once
// Clock: the time a device's processes share. Virtual clocks stand still until the run loop
// moves them to its next event (idle gaps cost nothing); wall clocks follow real time, at a
// settable speed, and can jump. Times are seconds since the clock began, kept in nanoseconds.
#include <chrono>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    int64_t nowNanos() const { return m_offset + elapsedNanos(); }
    double now() const { return static_cast<double>(nowNanos()) * 1e-9; }
    // Brings the clock to `t` (virtual: at once; wall: sleeps until then, waking early if
    // interrupt() is called). Never moves backwards.
    virtual void waitUntil(int64_t tNanos) = 0;
    virtual void interrupt() {}
    virtual bool isVirtual() const = 0;
    // Moves the clock forward by d without waiting: a jump of the wall-clock date.
    void jump(int64_t dNanos) { m_offset += dNanos; }

protected:
    virtual int64_t elapsedNanos() const = 0;

private:
    int64_t m_offset = 0;
};

class VirtualClock final : public Clock {
public:
    void waitUntil(int64_t t) override { if (t > m_t) m_t = t; }
    bool isVirtual() const override { return true; }

private:
    int64_t elapsedNanos() const override { return m_t; }
    int64_t m_t = 0;
};

class WallClock final : public Clock {
public:
    WallClock();
    ~WallClock() override;
    WallClock(const WallClock&) = delete;
    WallClock& operator=(const WallClock&) = delete;
    void waitUntil(int64_t t) override;
    void interrupt() override;
    bool isVirtual() const override { return false; }
    void setSpeed(double speed);
    double speed() const { return m_speed; }

private:
    int64_t elapsedNanos() const override;
    std::chrono::steady_clock::time_point m_base;
    int64_t m_baseElapsed = 0;
    double m_speed = 1.0;
    struct Waiter;
    Waiter* m_waiter;
};

inline constexpr int64_t nanos(double seconds) { return static_cast<int64_t>(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5)); }

} // namespace platform
