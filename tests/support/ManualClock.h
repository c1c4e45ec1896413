#pragma once

#include "kv_core/HidSyncClock.h"

#include <mutex>
#include <vector>

namespace tarnel::test
{
// A clock that stands still until the test advances it. Its timers fire, in time order, only from
// advance(), on the calling thread, each with the clock reading its due time. Timers may be started
// and stopped from any thread.
class ManualClock : public juce::HidSyncClock
{
public:
    ManualClock() = default;
    ~ManualClock() override;

    ManualClock (const ManualClock&) = delete;
    ManualClock& operator= (const ManualClock&) = delete;

    juce::int64 getMilliseconds() const override;
    std::unique_ptr<Timer> createTimer (std::function<void()> callback) override;

    void advance (juce::int64 milliseconds);

    // From now on every timer started fires this much before it is due (but never in the past),
    // as the framework's timers may after a restart.
    void setTimerEarliness (juce::int64 milliseconds);

private:
    class ManualTimer;
    friend class ManualTimer;

    ManualTimer* nextDueBy (juce::int64 time) const;

    mutable std::recursive_mutex lock;
    juce::int64 now = 0;
    juce::int64 earliness = 0;
    std::vector<ManualTimer*> timers;
};
} // namespace tarnel::test
