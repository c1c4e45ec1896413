/*
 * Provides the product's HidSyncClock, which uses JUCE's high-resolution millisecond counter and
 * timers built on juce::Timer that forward to a stored callback. getSystemClock returns one static
 * instance shared by the whole process.
 */
#include "kv_core/HidSyncClock.h"

namespace juce
{
namespace
{
class SystemTimer final : public HidSyncClock::Timer, private juce::Timer
{
public:
    explicit SystemTimer (std::function<void()> callbackToUse)
        : callback (std::move (callbackToUse))
    {
    }
    // Stopping on destruction keeps the callback from firing after the timer is gone.
    ~SystemTimer() override { stopTimer(); }

    void start (int intervalMs) override { startTimer (intervalMs); }
    void stop() override { stopTimer(); }

private:
    void timerCallback() override { callback(); }

    const std::function<void()> callback;
};

class SystemClock final : public HidSyncClock
{
public:
    int64 getMilliseconds() const override { return static_cast<int64> (Time::getMillisecondCounterHiRes()); }

    std::unique_ptr<Timer> createTimer (std::function<void()> callback) override
    {
        return std::make_unique<SystemTimer> (std::move (callback));
    }
};
} // namespace

HidSyncClock& HidSyncClock::getSystemClock()
{
    // A function-local static is constructed once, on the first call, and its construction is
    // thread-safe under C++11 rules.
    static SystemClock clock;
    return clock;
}
} // namespace juce
