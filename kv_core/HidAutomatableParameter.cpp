#include "kv_core/HidAutomatableParameter.h"

namespace juce
{
HidAutomatableParameter::HidAutomatableParameter (KvParamsManager& paramsToUse,
                                                  int indexToUse,
                                                  HidIntToFloat intToFloatToUse,
                                                  HidFloatToInt floatToIntToUse,
                                                  HidUpdateFrame updateFrameToUse,
                                                  HidSyncClock& clockToUse)
    : params (paramsToUse),
      index (indexToUse),
      clock (clockToUse),
      intToFloat (std::move (intToFloatToUse)),
      floatToInt (std::move (floatToIntToUse)),
      field (std::move (updateFrameToUse), clock),
      gestureTimer (clock.createTimer ([this] { gestureTimerFired(); }))
{
}

HidAutomatableParameter::~HidAutomatableParameter()
{
    cancelPendingUpdate();
    gestureTimer.reset();

    // The host would otherwise be left inside a gesture that nobody ends.
    if (gestureActive)
    {
        gestureActive = false;
        params.endParamGesture (this, index);
    }
}

void HidAutomatableParameter::paramValueChanged (int, float value)
{
    if (value == lastValue.load())
        return;

    lastValue.store (value);
    field.getExchange().offer (floatToInt (value));
}

void HidAutomatableParameter::markPending (float value)
{
    field.getExchange().queue (floatToInt (value));
}

void HidAutomatableParameter::checkAndSendHidChanges (int raw, bool pendingHeldBack)
{
    if (field.readFromUnit (raw, pendingHeldBack))
        triggerAsyncUpdate();
}

bool HidAutomatableParameter::writePending (uint8* frame)
{
    return field.writePending (frame);
}

void HidAutomatableParameter::handleAsyncUpdate()
{
    gestureTimer->stop();

    const auto now = clock.getMilliseconds();
    int64 interval = firstGestureMs;
    if (gestureActive)
    {
        interval = jlimit<int64> (minGestureMs, maxGestureMs, 3 * (now - lastHwChangeTimeMs));
    }
    else
    {
        gestureActive = true;
        params.beginParamGesture (this, index);
    }
    lastHwChangeTimeMs = now;
    gestureEndMs = now + interval;
    gestureTimer->start (static_cast<int> (interval));

    params.setParamValue (this, index, intToFloat (field.getExchange().getReceivedRaw()));

    // The hub now holds the unit's value (or its nearest legal value, which then goes back to the
    // unit); a hub change queued before it arrived is superseded.
    const float stored = params.getParamValue (index);
    lastValue.store (stored);
    field.getExchange().offer (floatToInt (stored));
}

void HidAutomatableParameter::gestureTimerFired()
{
    // The framework's timer may fire early after a restart; the gesture lasts until its end time.
    const auto remaining = gestureEndMs - clock.getMilliseconds();
    if (gestureActive && remaining > 0)
    {
        gestureTimer->start (static_cast<int> (remaining));
        return;
    }

    gestureTimer->stop();
    if (gestureActive)
    {
        gestureActive = false;
        params.endParamGesture (this, index);
    }
}
} // namespace juce
