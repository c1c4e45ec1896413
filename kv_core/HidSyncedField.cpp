/*
 * Passes each raw field value from a frame into the exchange. A taken pending value is written
 * into the outgoing frame by the update function, and the echo watchdog is started only after that
 * write.
 */
#include "kv_core/HidSyncedField.h"

namespace juce
{
HidSyncedField::HidSyncedField (HidUpdateFrame updateFrameToUse, HidSyncClock& clock)
    : updateFrame (std::move (updateFrameToUse)),
      watchdog (exchange, clock)
{
}

bool HidSyncedField::readFromUnit (int raw, bool pendingHeldBack) noexcept
{
    const auto reading = pendingHeldBack ? exchange.readWhileHeld (raw) : exchange.readFromUnit (raw);
    return reading == HidRawExchange::Reading::changedOnUnit;
}

bool HidSyncedField::writePending (uint8* frame)
{
    const int raw = exchange.takePending();
    if (raw == HidRawExchange::none)
        return false;

    updateFrame (frame, raw);
    watchdog.wrote();
    return true;
}
} // namespace juce
