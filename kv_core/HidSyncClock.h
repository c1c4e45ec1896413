#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce
{
// The time source and the timers of the HID-synchronised parameters. The product uses the system
// clock; tests hand in a clock they advance by hand, so gesture timing and the echo watchdog are
// checked without waiting.
class HidSyncClock
{
public:
    // A periodic timer whose callback runs on the message thread.
    class Timer
    {
    public:
        virtual ~Timer() = default;

        // Any thread. Starts the timer, or restarts a running one, with a new period.
        virtual void start (int intervalMs) = 0;
        // Any thread. A callback already running on the message thread still finishes.
        virtual void stop() = 0;
    };

    virtual ~HidSyncClock() = default;

    // Any thread. A monotonic time in milliseconds.
    virtual int64 getMilliseconds() const = 0;

    // Message thread. The timer is stopped when it is destroyed.
    virtual std::unique_ptr<Timer> createTimer (std::function<void()> callback) = 0;

    // The process-wide clock of the product: the monotonic millisecond counter and JUCE timers.
    static HidSyncClock& getSystemClock();
};
} // namespace juce
