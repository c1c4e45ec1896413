#pragma once

#include "kv_core/HidFieldConverters.h"
#include "kv_core/HidSyncClock.h"
#include "kv_core/HidSyncedField.h"
#include "kv_core/KvParamsManager.h"

#include <atomic>
#include <memory>

namespace juce
{
// Keeps one automatable hub index and its field on the unit in step.
//
// Hub to unit (message thread): a change is converted to its raw value and queued unless the unit
// ends up showing it anyway; the frame writer puts the queued value into its next reply
// (`writePending`), after which it is in flight until a frame of the unit shows it. An echo
// watchdog queues the value in flight again every second while the unit shows something else.
//
// Unit to hub (HID thread): `checkAndSendHidChanges` gets the field's raw value from every new
// settings frame of the active bank. With nothing in flight a new value is a change made on the
// unit: it is applied on the message thread with this object as the source, so it is not sent
// back and the channel linkers do not mirror it, inside a host gesture that ends 300 ms after the
// first change or, once changes follow each other, three times the last gap after the last one
// (100..1000 ms). The gesture is ended also when the object is destroyed first.
//
// The owner registers the object with the hub (silently) and removes it before destroying it; the
// hub must outlive it, and the HID thread must have stopped calling it before it is destroyed.
class HidAutomatableParameter final : public KvParamsManager::AutomatableParamListener, private AsyncUpdater
{
public:
    static constexpr int firstGestureMs = 300;
    static constexpr int minGestureMs = 100;
    static constexpr int maxGestureMs = 1000;

    HidAutomatableParameter (KvParamsManager& params,
                             int index,
                             HidIntToFloat intToFloat,
                             HidFloatToInt floatToInt,
                             HidUpdateFrame updateFrame,
                             HidSyncClock& clock = HidSyncClock::getSystemClock());
    ~HidAutomatableParameter() override;

    HidAutomatableParameter (const HidAutomatableParameter&) = delete;
    HidAutomatableParameter& operator= (const HidAutomatableParameter&) = delete;

    // Message thread: a hub change from any source but this object.
    using KvParamsManager::AutomatableParamListener::paramValueChanged;
    void paramValueChanged (int index, float value) override;

    // Message thread: queues the value for the next reply whatever the unit shows, as on attach.
    void markPending (float value);

    // HID thread: the field's raw value in a new settings frame of the active bank. While the
    // owner holds a pending value back from the unit (pendingHeldBack), that value is kept: the
    // unit's other values do not replace it.
    void checkAndSendHidChanges (int raw, bool pendingHeldBack = false);

    // HID thread: writes the pending value, if any, into the 64-byte frame; true when it wrote.
    bool writePending (uint8* frame);

    int getIndex() const noexcept { return index; }
    // Any thread: the last value heard from the hub or applied from the unit; -1 before either.
    float getLastValue() const noexcept { return lastValue.load(); }
    const HidRawExchange& getExchange() const noexcept { return field.getExchange(); }

private:
    void handleAsyncUpdate() override;
    void gestureTimerFired();

    KvParamsManager& params;
    const int index;
    HidSyncClock& clock;
    const HidIntToFloat intToFloat;
    const HidFloatToInt floatToInt;

    HidSyncedField field;
    std::atomic<float> lastValue { -1.0f };
    bool gestureActive = false;
    int64 lastHwChangeTimeMs = 0;
    int64 gestureEndMs = 0;
    std::unique_ptr<HidSyncClock::Timer> gestureTimer;
};
} // namespace juce
