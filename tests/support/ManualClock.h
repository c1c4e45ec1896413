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

private:
    class ManualTimer;
    friend class ManualTimer;

    ManualTimer* nextDueBy (juce::int64 time) const;

    mutable std::recursive_mutex lock;
    juce::int64 now = 0;
    std::vector<ManualTimer*> timers;
};
} // namespace tarnel::test
