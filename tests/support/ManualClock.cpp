/*
 * Implements the manual clock's timers. Each timer joins the clock's list when constructed and
 * leaves it when destroyed. start sets its due time from the clock's reading. advance repeatedly
 * fires the earliest due running timer, setting the reading to that due time first. Timer state is
 * kept under the clock's lock, which advance releases around each callback so callbacks may start,
 * stop, create or destroy timers.
 */
#include "support/ManualClock.h"

#include <algorithm>

namespace tarnel::test
{
class ManualClock::ManualTimer : public juce::HidSyncClock::Timer
{
public:
    ManualTimer (ManualClock& c, std::function<void()> cb)
        : clock (c),
          callback (std::move (cb))
    {
        const std::scoped_lock sl (clock.lock);
        clock.timers.push_back (this);
    }

    ~ManualTimer() override
    {
        const std::scoped_lock sl (clock.lock);
        clock.timers.erase (std::find (clock.timers.begin(), clock.timers.end(), this));
    }

    void start (int intervalMs) override
    {
        const std::scoped_lock sl (clock.lock);
        // At least 1 ms, so a periodic timer always moves forward and advance can't loop at one
        // instant.
        interval = std::max (1, intervalMs);
        // At now 100 with interval 10: earliness 3 gives due 107, and earliness 15 gives 101,
        // never now itself.
        due = clock.now + std::max<juce::int64> (1, interval - clock.earliness);
        running = true;
    }

    void stop() override
    {
        const std::scoped_lock sl (clock.lock);
        running = false;
    }

    ManualClock& clock;
    const std::function<void()> callback;
    bool running = false;
    int interval = 0;
    juce::int64 due = 0;
};

ManualClock::~ManualClock() = default;

juce::int64 ManualClock::getMilliseconds() const
{
    const std::scoped_lock sl (lock);
    return now;
}

std::unique_ptr<juce::HidSyncClock::Timer> ManualClock::createTimer (std::function<void()> callback)
{
    return std::make_unique<ManualTimer> (*this, std::move (callback));
}

ManualClock::ManualTimer* ManualClock::nextDueBy (juce::int64 time) const
{
    ManualTimer* next = nullptr;
    // Strict < means that among timers due at the same time, the one created first fires.
    for (auto* t : timers)
        if (t->running && t->due <= time && (next == nullptr || t->due < next->due))
            next = t;
    return next;
}

void ManualClock::setTimerEarliness (juce::int64 milliseconds)
{
    const std::scoped_lock sl (lock);
    earliness = milliseconds;
}

void ManualClock::advance (juce::int64 milliseconds)
{
    std::unique_lock sl (lock);
    const auto target = now + milliseconds;

    while (auto* t = nextDueBy (target))
    {
        now = t->due;
        // Later periods use the full interval, so earliness shifts only the first firing after
        // start: 107 is followed by 117.
        t->due += t->interval; // periodic, like the system timers
        // The callback is copied, so it survives even if it destroys its own timer.
        const auto callback = t->callback;
        sl.unlock();
        callback();
        sl.lock();
    }
    // The reading ends at the target, whether or not any timer fired.
    now = target;
}
} // namespace tarnel::test
