/*
 * Drives the message loop from test code. pumpUntil runs it in 1 ms slices until a condition holds
 * or a deadline passes. pumpPending builds on this by waiting for a marker message posted behind
 * everything already queued.
 */
#include "support/MessageLoop.h"

namespace tarnel::test
{
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        // One last check after the deadline, so a condition met during the final slice still
        // counts.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}

void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void pumpPending()
{
    // A message posted now is delivered after everything queued before it.
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    // Waits, up to the default deadline, for the marker to be delivered.
    pumpUntil ([&reached] { return reached; });
}
} // namespace tarnel::test
