/*
 * Keeps one hub value in step with a switch on the unit, with a HidSyncedField doing the exchange.
 * Hub changes arrive on the message thread, are converted to a raw value and offered to the
 * field's exchange. Frame bits from the HID thread go to the field, and a change made on the unit
 * is handed to the message thread through the async update. That update converts the received raw
 * value back and sets it on the hub. lastValue and lastRaw record the latest value either way, and
 * lastRaw can be read from any thread.
 */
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
      field (std::move (updateFrameToUse), clock)
{
}

HidNonAutomatableParameter::~HidNonAutomatableParameter()
{
    // A queued handleAsyncUpdate must not run on a destroyed object, so any pending one is dropped
    // here.
    cancelPendingUpdate();
}

int HidNonAutomatableParameter::toRaw (const var& value) const
{
    // Rounding through float makes hub values take the same path as values from the unit (see
    // handleAsyncUpdate), so equal switches give equal raw values.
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
    // The type is compared too, so a value of another type counts as a change even when == would
    // find it equal.
    if (value.hasSameTypeAs (lastValue) && value == lastValue)
        return;

    // lastRaw is updated before the offer, so a reader of getLastRaw already sees the value the
    // unit is about to be told.
    setLastValue (value);
    field.getExchange().offer (toRaw (value));
}

void HidNonAutomatableParameter::markPending (const var& value)
{
    field.getExchange().queue (toRaw (value));
}

void HidNonAutomatableParameter::checkAndSendHidChanges (int raw)
{
    // Several frames that arrive before the update runs lead to one callback, which reads the
    // latest received value.
    if (field.readFromUnit (raw))
        triggerAsyncUpdate();
}

bool HidNonAutomatableParameter::writePending (uint8* frame)
{
    return field.writePending (frame);
}

void HidNonAutomatableParameter::handleAsyncUpdate()
{
    // The received raw value is read when the update runs, not when the frame came.
    const auto asFloat = static_cast<float> (static_cast<double> (intToVar (field.getExchange().getReceivedRaw())));
    setLastValue (var (static_cast<double> (asFloat)));
    // Passing this object as the source lets the hub leave it out of the change notification.
    params.setNonAutomatableParamValue (this, index, lastValue);

    // The hub now holds the unit's value; a hub change queued before it arrived is superseded.
    field.getExchange().offer (toRaw (lastValue));
}
} // namespace juce
