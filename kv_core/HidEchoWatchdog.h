#pragma once

#include "kv_core/HidRawExchange.h"
#include "kv_core/HidSyncClock.h"

#include <atomic>
#include <memory>

namespace juce
{
// Writes a value in flight again while the unit does not show it: once a second after the last
// write, the watchdog asks the exchange to end the value (the unit shows it) or to queue it again
// (nothing newer waits). The HID thread only stores a deadline per write and starts the timer when
// it is not armed, so a reply with many fields costs a few atomics; the timer itself is stopped and
// re-aimed on the message thread.
class HidEchoWatchdog
{
public:
    static constexpr int periodMs = 1000;

    HidEchoWatchdog (HidRawExchange& exchange, HidSyncClock& clock);
    ~HidEchoWatchdog();

    HidEchoWatchdog (const HidEchoWatchdog&) = delete;
    HidEchoWatchdog& operator= (const HidEchoWatchdog&) = delete;

    // HID thread, after a value went into a frame.
    void wrote() noexcept;

private:
    void timerFired();
    void disarm();

    HidRawExchange& exchange;
    HidSyncClock& clock;
    std::atomic<int64> dueMs { 0 };
    std::atomic<bool> armed { false };
    std::unique_ptr<HidSyncClock::Timer> timer;
};
} // namespace juce
