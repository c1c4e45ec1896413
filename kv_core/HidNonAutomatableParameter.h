#pragma once

#include "kv_core/HidFieldConverters.h"
#include "kv_core/HidSyncClock.h"
#include "kv_core/HidSyncedField.h"
#include "kv_core/KvParamsManager.h"

#include <atomic>

namespace juce
{
// Keeps one switch of the unit (a non-automatable hub value carried by main frames) in step, by
// the rules of HidAutomatableParameter without gestures: a hub change is queued unless the unit
// ends up showing it anyway and written into the next main-frame reply; it is in flight until a
// main frame shows it, with the same echo watchdog; a switch changed on the unit reaches the hub as
// a double 1.0 or 0.0 with this object as the source.
//
// Values pass through a float: the switch's var -> raw function gets a var holding the value's
// double reading, and the raw -> var function's result is read as a double.
//
// The owner registers the object with the hub and removes it before destroying it; the hub must
// outlive it, and the HID thread must have stopped calling it before it is destroyed.
class HidNonAutomatableParameter final : public KvParamsManager::NonAutomatableParamListener, private AsyncUpdater
{
public:
    HidNonAutomatableParameter (KvParamsManager& params,
                                int naIndex,
                                HidIntToVar intToVar,
                                HidVarToInt varToInt,
                                HidUpdateFrame updateFrame,
                                HidSyncClock& clock = HidSyncClock::getSystemClock());
    ~HidNonAutomatableParameter() override;

    HidNonAutomatableParameter (const HidNonAutomatableParameter&) = delete;
    HidNonAutomatableParameter& operator= (const HidNonAutomatableParameter&) = delete;

    // Message thread: a hub change from any source but this object.
    void nonAutomatableParamValueChanged (int index, var value) override;

    // Message thread: queues the value for the next reply whatever the unit shows, as on attach.
    void markPending (const var& value);

    // HID thread: the switch's masked bit in a new main frame.
    void checkAndSendHidChanges (int raw);

    // HID thread: writes the pending value, if any, into the 64-byte main frame; true when it wrote.
    bool writePending (uint8* frame);

    int getIndex() const noexcept { return index; }
    // Any thread: the raw value that the last value heard from the hub or applied from the unit
    // converts to, so what the unit is told; -1 before either. The HID thread reads the active
    // bank this way.
    int getLastRaw() const noexcept { return lastRaw.load(); }
    const HidRawExchange& getExchange() const noexcept { return field.getExchange(); }

private:
    void handleAsyncUpdate() override;
    void setLastValue (const var& value);
    int toRaw (const var& value) const;

    KvParamsManager& params;
    const int index;
    const HidIntToVar intToVar;
    const HidVarToInt varToInt;

    HidSyncedField field;
    var lastValue { -1.0 };
    std::atomic<int> lastRaw { -1 };
};
} // namespace juce
