#include "kv_core/HidNonAutomatableParameter.h"

namespace juce
{
HidNonAutomatableParameter::HidNonAutomatableParameter (KvParamsManager& paramsToUse,
                                                        int naIndex,
                                                        HidIntToVar intToVarToUse,
                                                        HidVarToInt varToIntToUse,
                                                        HidUpdateFrame updateFrameToUse,
                                                        HidSyncClock& clock)
    : params (paramsToUse),
      index (naIndex),
      intToVar (std::move (intToVarToUse)),
      varToInt (std::move (varToIntToUse)),
      updateFrame (std::move (updateFrameToUse)),
      watchdog (exchange, clock)
{
}

HidNonAutomatableParameter::~HidNonAutomatableParameter()
{
    cancelPendingUpdate();
}

int HidNonAutomatableParameter::toRaw (const var& value) const
{
    const auto asFloat = static_cast<float> (static_cast<double> (value));
    return varToInt (var (static_cast<double> (asFloat)));
}

void HidNonAutomatableParameter::setLastValue (const var& value)
{
    lastValue = value;
    lastRaw.store (toRaw (value));
}

void HidNonAutomatableParameter::nonAutomatableParamValueChanged (int, var value)
{
    if (value.hasSameTypeAs (lastValue) && value == lastValue)
        return;

    setLastValue (value);
    exchange.offer (toRaw (value));
}

void HidNonAutomatableParameter::markPending (const var& value)
{
    exchange.queue (toRaw (value));
}

void HidNonAutomatableParameter::checkAndSendHidChanges (int raw)
{
    if (exchange.readFromUnit (raw) == HidRawExchange::Reading::changedOnUnit)
        triggerAsyncUpdate();
}

bool HidNonAutomatableParameter::writePending (uint8* frame)
{
    const int raw = exchange.takePending();
    if (raw == HidRawExchange::none)
        return false;

    updateFrame (frame, raw);
    watchdog.wrote();
    return true;
}

void HidNonAutomatableParameter::handleAsyncUpdate()
{
    const auto asFloat = static_cast<float> (static_cast<double> (intToVar (exchange.getReceivedRaw())));
    setLastValue (var (static_cast<double> (asFloat)));
    params.setNonAutomatableParamValue (this, index, lastValue);

    // The hub now holds the unit's value; a hub change queued before it arrived is superseded.
    exchange.offer (toRaw (lastValue));
}
} // namespace juce
