/*
 * Runs the HID thread's loop. The platform reports arrivals and removals into the shared list of
 * units, and timed passes turn open and close requests into platform calls. Each arrival or
 * removal restarts a settle timer that later calls devicesChanged on the message thread. Every
 * change to devices and every listener call happens under the one recursive registry lock. Walks
 * over devices hold a copy of each entry and check the index again, because listeners run in the
 * middle of them.
 */
#include "kv_core/HidManager.h"

#include "kv_core/HidIOAccessor.h"

namespace juce
{
namespace
{
// Only 1 to 4096 bytes passes: a missing size, 0, a negative size or 5000 all give nullopt, so
// openDevice refuses the unit.
std::optional<int64> saneReportSize (std::optional<int64> size)
{
    if (size.has_value() && *size >= 1 && *size <= HidDevice::largestReportSize)
        return size;
    return std::nullopt;
}
} // namespace

HidManager::HidManager (const String& nameOfThread)
    : Thread (nameOfThread),
      registryLock (std::make_shared<CriticalSection>())
{
}

HidManager::~HidManager()
{
    // The thread is stopped first so that nothing on the HID thread still touches devices while
    // the list is emptied below.
    stopIO();
    stopTimer();

    const ScopedLock sl (*registryLock);
    // Records that others still hold by shared pointer outlive this; only the registry's
    // references go.
    while (! devices.empty())
        devices.pop_back();
}

bool HidManager::initIO (uint16 vendorId, uint16 productId)
{
    // Checking here avoids creating a platform that the other overload would only discard.
    if (io != nullptr)
        return false;
    return initIO (vendorId, productId, HidPlatform::createDefault (vendorId, productId));
}

bool HidManager::initIO (uint16 vendorId, uint16 productId, std::unique_ptr<HidPlatform> platform)
{
    if (io != nullptr)
        return false;

    io = std::make_unique<HidIO> (*this, vendorId, productId, std::move (platform));
    startThread();
    return true;
}

bool HidManager::stopIO()
{
    // If the thread never started or has already ended, this returns true at once, so repeated
    // calls do nothing.
    if (! isThreadRunning())
        return true;

    signalThreadShouldExit();
    // Without a platform the thread left run() at once, so there is nothing to wake.
    if (io != nullptr && io->platform != nullptr)
        io->platform->wake();
    // Once woken the thread leaves within a slice. On a loaded machine that can take longer than
    // any fixed limit, and a thread killed by force in the middle of a report takes the host down
    // with it, so this waits for the thread to end on its own.
    return stopThread (-1);
}

std::vector<std::shared_ptr<HidDevice>> HidManager::getDevices() const
{
    const ScopedLock sl (*registryLock);
    return devices;
}

void HidManager::run()
{
    if (io == nullptr || io->platform == nullptr)
        return;

    auto& platform = *io->platform;
    // Passing this as the context lets the matching and removal callbacks reach deviceArrived and
    // deviceRemoved.
    if (platform.open (io->vendorId,
                       io->productId,
                       &HidIOAccessor::Handle_DeviceMatchingCallback,
                       &HidIOAccessor::Handle_RemovalCallback,
                       this))
    {
        auto lastPass = Time::getMillisecondCounter();
        while (! threadShouldExit())
        {
            // The unsigned difference survives the counter wrapping: with lastPass at 4294967290
            // and a counter of 5, it gives 11, so a pass is due.
            if (Time::getMillisecondCounter() - lastPass >= static_cast<uint32> (passIntervalMilliseconds))
            {
                makePass();
                lastPass = Time::getMillisecondCounter();
            }
            // With no unit there is nothing to open, close or read: the thread sleeps until the
            // platform reports a unit or stopIO wakes it, so a plug-in without its unit costs nothing.
            platform.runSlice (hasDevices() ? sliceMilliseconds : HidPlatform::untilEvent);
        }
        // Only reached when open succeeded, so every unit's listeners hear false before the
        // platform is closed.
        closeAllDevices();
    }
    // Called whether or not open succeeded.
    platform.close();
}

bool HidManager::hasDevices() const
{
    const ScopedLock sl (*registryLock);
    return ! devices.empty();
}

void HidManager::timerCallback()
{
    // The framework's timer may fire early after a restart; the settle time counts from the last change.
    const auto sinceLastChange = static_cast<int> (Time::getMillisecondCounter() - lastDeviceChange.load());
    // For example, a timer that fires 40 ms after the last change is started again for the
    // remaining 60 ms.
    if (sinceLastChange < settleMilliseconds)
    {
        startTimer (settleMilliseconds - sinceLastChange);
        return;
    }

    stopTimer();
    // The callback is optional; with none set, the settle period just ends.
    if (devicesChanged)
        devicesChanged();
}

void HidManager::restartSettleTimer()
{
    // Atomic because the HID thread writes it here while timerCallback reads it on the message
    // thread.
    lastDeviceChange = Time::getMillisecondCounter();
    startTimer (settleMilliseconds);
}

void HidManager::deviceArrived (HidPlatform::DeviceRef device)
{
    const ScopedLock sl (*registryLock);
    // A reference that is already known is ignored, so a repeated arrival makes no second record
    // and does not restart the timer.
    for (auto& known : devices)
        if (known->getDeviceRef() == device)
            return;

    // The new record shares the registry lock, so its listener calls are ordered with every change
    // to devices.
    auto arrived = std::make_shared<HidDevice> (device, *io->platform, registryLock);
    arrived->ownershipLockFile = io->platform->getOwnershipLockFile (device);
    devices.push_back (std::move (arrived));
    restartSettleTimer();
}

void HidManager::deviceRemoved (HidPlatform::DeviceRef device)
{
    const ScopedLock sl (*registryLock);
    // A reference that matches no record removes nothing and leaves the timer alone.
    if (removeDevicesWith (device))
        restartSettleTimer();
}

bool HidManager::removeDevicesWith (HidPlatform::DeviceRef device)
{
    bool removedAny = false;
    // Walking backwards and checking the index again copes with the list shrinking while
    // closeDevice calls listeners. The record is then found by pointer, because its position may
    // have moved.
    for (size_t i = devices.size(); i-- > 0;)
    {
        if (i >= devices.size() || devices[i]->getDeviceRef() != device)
            continue;

        // Held here so the record outlives its removal from the list while its listeners hear of it.
        const auto removed = devices[i];
        // Set before the listeners hear false, so they can already see that the unit is gone for
        // good.
        removed->removed = true;
        closeDevice (*removed);
        const auto position = std::find (devices.begin(), devices.end(), removed);
        if (position != devices.end())
            devices.erase (position);
        removedAny = true;
    }
    return removedAny;
}

void HidManager::makePass()
{
    const ScopedLock sl (*registryLock);
    for (size_t i = devices.size(); i-- > 0;)
    {
        if (i >= devices.size())
            continue;

        // The copy keeps the record alive even if a listener call in this pass removes it from
        // devices.
        const auto device = devices[i];
        switch (device->state.load())
        {
            case HidDevice::closeRequested:
                closeDevice (*device);
                // Listeners hear false even for a unit that was never opened, because closeDevice
                // calls them before checking isOpen.
                device->state = HidDevice::idle;
                break;

            case HidDevice::openRequested:
                // A unit the platform no longer knows is removed as if a removal had been
                // reported.
                if (! io->platform->isDevice (device->getDeviceRef()))
                {
                    if (removeDevicesWith (device->getDeviceRef()))
                        restartSettleTimer();
                }
                else if (openDevice (*device))
                {
                    // Listeners hear true here, on the HID thread under the lock. Reports are only
                    // delivered in later platform slices, so this comes before any of them.
                    device->callListeners ([] (HidDevice::Listener& l) { l.hidConnectionCallback (true); });
                    device->state = HidDevice::open;
                }
                break;

            // idle and open units need nothing from a pass.
            default: break;
        }
    }
}

bool HidManager::openDevice (HidDevice& device)
{
    auto& platformDevice = device.platformDevice;
    auto& platform = *platformDevice.platform;
    const auto ref = platformDevice.device;

    // On failure the unit keeps its state, so it stays openRequested and the next pass tries
    // again.
    if (! platform.openDevice (ref))
        return false;

    // Sizes come from the device and are checked before any buffer is sized from them.
    const auto inputSize = saneReportSize (platform.getMaxInputReportSize (ref));
    const auto outputSize = saneReportSize (platform.getMaxOutputReportSize (ref));
    if (! inputSize.has_value() || ! outputSize.has_value())
    {
        platform.closeDevice (ref);
        return false;
    }

    // Stored only once both sizes have passed saneReportSize.
    platformDevice.maxInputReportSize = *inputSize;
    platformDevice.maxOutputReportSize = *outputSize;
    platformDevice.inputBuffer.assign (static_cast<size_t> (*inputSize), 0);
    // At least 65 bytes, or the output size plus one byte for the report id: an output size of 64
    // gives 65, one of 128 gives 129.
    platformDevice.replyBuffer.assign (static_cast<size_t> (jmax<int64> (HidDevice::replyCapacity, *outputSize + 1)), 0);
    // The platform fills inputBuffer and passes this record as the context to
    // Handle_InputReportCallback.
    platform.registerInputReportCallback (ref,
                                          platformDevice.inputBuffer.data(),
                                          *inputSize,
                                          &HidIOAccessor::Handle_InputReportCallback,
                                          &device);
    platformDevice.isOpen = true;
    return true;
}

void HidManager::closeDevice (HidDevice& device)
{
    // Called whether or not the unit is open, so a unit removed while openRequested still tells
    // its listeners false.
    device.callListeners ([] (HidDevice::Listener& l) { l.hidConnectionCallback (false); });

    auto& platformDevice = device.platformDevice;
    if (! platformDevice.isOpen)
        return;

    // The report callback is cleared before the unit is closed.
    platformDevice.platform->registerInputReportCallback (platformDevice.device, nullptr, 0, nullptr, nullptr);
    platformDevice.platform->closeDevice (platformDevice.device);
    platformDevice.isOpen = false;
}

void HidManager::closeAllDevices()
{
    const ScopedLock sl (*registryLock);
    // Records stay in devices; only their platform side is closed and their state reset to idle.
    for (size_t i = devices.size(); i-- > 0;)
    {
        closeDevice (*devices[i]);
        devices[i]->state = HidDevice::idle;
    }
}
} // namespace juce
