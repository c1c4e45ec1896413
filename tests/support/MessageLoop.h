#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tarnel::test
{
// Pumps the message loop until the condition holds or the deadline passes; returns the condition.
// The default deadline is far beyond any healthy wait, so that a sanitizer build on a loaded
// two-core machine never runs out of it; a passing test returns as soon as the condition holds.
inline constexpr int generousTimeoutMs = 30000;
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = generousTimeoutMs);

// Pumps the message loop for a while, delivering everything already posted.
void pumpFor (int milliseconds);

// Delivers every message that is already queued (asynchronous updates, posted commands).
void pumpPending();
} // namespace tarnel::test
