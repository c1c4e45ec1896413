#pragma once

#include "kv_core/HidPlatform.h"

#include <atomic>

namespace tarnel::test
{
// A platform that counts the slices the HID thread asks of it, and keeps the time limit of the
// latest: a thread that sleeps asks for one slice without a limit and no more.
template <typename Platform> class SliceCounting : public Platform
{
public:
    using Platform::Platform;

    void runSlice (int maxMilliseconds) override
    {
        lastLimit = maxMilliseconds;
        ++slices;
        Platform::runSlice (maxMilliseconds);
    }

    // Asleep: inside a slice without a time limit.
    bool isSleeping() const { return slices.load() > 0 && lastLimit.load() == juce::HidPlatform::untilEvent; }

    std::atomic<int> slices { 0 };
    std::atomic<int> lastLimit { 0 };
};
} // namespace tarnel::test
