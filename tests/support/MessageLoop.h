#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tarnel::test
{
// Pumps the message loop until the condition holds or the deadline passes; returns the condition.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

// Pumps the message loop for a while, delivering everything already posted.
void pumpFor (int milliseconds);

// Delivers every message that is already queued (asynchronous updates, posted commands).
void pumpPending();
} // namespace tarnel::test
