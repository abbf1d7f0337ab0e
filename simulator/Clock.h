#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace sim {

using Duration = std::chrono::microseconds;

/// Virtual time: it moves only when someone sleeps or waits, and at once. Safe from any thread.
class Clock {
public:
    Duration Now() const { return Duration(m_now); }

    /// The time of day. It is 2024-03-14 15:09:26.535 UTC when Now() is zero.
    std::chrono::system_clock::time_point Wall() const
    {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(1710428966535) + Now());
    }

    /// Lets time pass in a wait for something that does not come.
    void Advance(Duration duration) { m_now += duration.count(); }

    /// Lets time pass in a deliberate pause, and notes it.
    void Sleep(Duration duration)
    {
        Advance(duration);
        const std::lock_guard lock(m_lock);
        m_sleeps.push_back(duration);
    }

    /// The pauses since the last call, in order.
    std::vector<Duration> TakeSleeps()
    {
        std::vector<Duration> sleeps;
        const std::lock_guard lock(m_lock);
        sleeps.swap(m_sleeps);
        return sleeps;
    }

private:
    std::atomic<Duration::rep> m_now{0};
    std::mutex m_lock;
    std::vector<Duration> m_sleeps;
};

} // namespace sim
