/*
 * Builds a unit's record and guards its listener list with the registry lock it shares with
 * HidManager, so adding, removing and querying listeners never overlaps the HID thread's passes or
 * report callbacks.
 */
#include "kv_core/HidDevice.h"

namespace juce
{
HidDevice::HidDevice (HidPlatform::DeviceRef device, HidPlatform& platform, std::shared_ptr<CriticalSection> lock)
    : registryLock (std::move (lock))
{
    // Only the handle and platform are set here; report sizes and buffers stay empty until
    // HidManager opens the unit.
    platformDevice.device = device;
    platformDevice.platform = &platform;
}

void HidDevice::addListener (Listener* listener)
{
    const ScopedLock sl (*registryLock);
    listeners.add (listener);
}

void HidDevice::removeListener (Listener* listener)
{
    const ScopedLock sl (*registryLock);
    listeners.remove (listener);
}

bool HidDevice::hasListener (Listener* listener) const
{
    const ScopedLock sl (*registryLock);
    return listeners.contains (listener);
}

size_t HidDevice::getNumListeners() const
{
    const ScopedLock sl (*registryLock);
    return listeners.size();
}
} // namespace juce
