#pragma once

#include "kv_core/HidEchoWatchdog.h"
#include "kv_core/HidFieldConverters.h"
#include "kv_core/HidRawExchange.h"
#include "kv_core/HidSyncClock.h"

namespace juce
{
// What every synchronised parameter does with its field of the unit on the HID thread: it reads
// the field's raw values into the exchange, and writes the pending value into a reply and watches
// for its echo.
class HidSyncedField
{
public:
    HidSyncedField (HidUpdateFrame updateFrame, HidSyncClock& clock);

    HidSyncedField (const HidSyncedField&) = delete;
    HidSyncedField& operator= (const HidSyncedField&) = delete;

    // HID thread: the field's raw value in a new frame; true when it is a change made on the unit.
    // While pendingHeldBack, a value waiting to be written stands for the unit as if in flight.
    bool readFromUnit (int raw, bool pendingHeldBack = false) noexcept;

    // HID thread: writes the pending value, if any, into the 64-byte frame; true when it wrote.
    bool writePending (uint8* frame);

    HidRawExchange& getExchange() noexcept { return exchange; }
    const HidRawExchange& getExchange() const noexcept { return exchange; }

private:
    const HidUpdateFrame updateFrame;
    HidRawExchange exchange;
    HidEchoWatchdog watchdog;
};
} // namespace juce
