/*
 * Keeps the registry of units that this manager's HID I/O sees. resync mirrors the device list
 * into HardwareConnection entries, then probes unread units one at a time, opening each only until
 * a main frame gives its serial. Bridges then claim a probed unit through connect, which takes a
 * machine-wide ownership lock and opens the unit for them, and give it back through disconnect.
 * Registry changes happen under getRegistryLock and call triggerAsyncUpdate, so the
 * connection-list listeners hear of them later on the async update.
 */
#include "plugin/link/HidManager.h"

#include "plugin/link/HidFieldMap.h"

#include <algorithm>

using namespace juce;

TarnelHidManager::TarnelHidManager (std::unique_ptr<HidPlatform> platform, HidSyncClock& clockToUse)
    : HidManager ("TarnelHidThread"),
      clock (clockToUse),
      probeTimer (clock.createTimer ([this] { checkProbeTimeout(); }))
{
    // Every device-list change reported by the base class rebuilds the registry through resync.
    devicesChanged = [this] { resync(); };
    initIO (unitVendorId, unitProductId, std::move (platform));
}

TarnelHidManager::~TarnelHidManager()
{
    // The thread ends first, so no callback runs while the registry goes.
    stopIO();
    // The probe timer goes next, so checkProbeTimeout cannot run during the teardown below.
    probeTimer.reset();

    const ScopedLock sl (getRegistryLock());
    connectionListListeners.clear();
    while (! connections.empty())
    {
        auto& connection = *connections.back();
        // Only a unit under probe has this registry as its listener, so only that unit is detached
        // here.
        if (connection.owner == this)
            connection.device->removeListener (this);
        connections.pop_back();
    }
    cancelPendingUpdate();
}

int TarnelHidManager::decodeSerial (int word) noexcept
{
    // Words above 0x8000 become negative: 0xffff gives -1, while 0x8000 stays 32768.
    return word > 0x8000 ? word - 65536 : word;
}

TarnelHidManager::HardwareConnection* TarnelHidManager::findOwnedBy (const HidDevice::Listener* owner)
{
    for (auto& connection : connections)
        if (connection->owner == owner)
            return connection.get();
    return nullptr;
}

bool TarnelHidManager::isOwnedElsewhere (const HardwareConnection& connection)
{
    // A unit this registry owns or probes is its own; the lock only speaks for the others.
    return connection.owner == nullptr && ! HidOwnershipLock::isFree (connection.device->ownershipLockFile);
}

void TarnelHidManager::resync()
{
    const ScopedLock sl (getRegistryLock());

    // Mark and sweep: every entry starts stale, and each device still listed clears its entry's
    // mark.
    for (auto& connection : connections)
        connection->stale = true;

    bool added = false;
    for (auto& device : devices)
    {
        bool known = false;
        for (auto& connection : connections)
        {
            if (connection->device == device)
            {
                connection->stale = false;
                known = true;
            }
        }
        if (! known)
        {
            auto connection = std::make_unique<HardwareConnection>();
            connection->device = device;
            connections.push_back (std::move (connection));
            added = true;
            triggerAsyncUpdate();
        }
    }

    // Walked backwards so that erasing an entry does not shift entries still to be visited.
    for (size_t i = connections.size(); i-- > 0;)
    {
        if (! connections[i]->stale)
            continue;
        // Its listeners heard of the removal when it happened; a probe of it has ended with it. Its
        // machine-wide lock goes with it.
        if (connections[i]->owner == this)
            connections[i]->device->removeListener (this);
        connections.erase (connections.begin() + static_cast<std::ptrdiff_t> (i));
        triggerAsyncUpdate();
    }

    if (added)
    {
        // A new unit clears earlier failures, so units whose probe failed are probed again.
        for (auto& connection : connections)
            connection->probeFailed = false;
        // Only one probe runs at a time; a running probe reaches the new unit through startProbe
        // when it ends.
        if (findOwnedBy (this) == nullptr)
            startProbe();
    }
}

void TarnelHidManager::startProbe()
{
    const ScopedLock sl (getRegistryLock());
    if (findOwnedBy (this) != nullptr)
        return;

    for (auto& connection : connections)
    {
        auto& device = *connection->device;
        // Skips units that are already read, failed, owned, removed or not idle; the first
        // remaining unit is opened as the probe.
        if (connection->serialRead || connection->probeFailed || connection->owner != nullptr || device.removed.load() ||
            device.state.load() != HidDevice::idle)
            continue;

        device.state = HidDevice::openRequested;
        device.addListener (this);
        connection->owner = this;
        // The start time is kept because checkProbeTimeout re-arms for the remaining time when it
        // wakes early.
        probeStartedMs = clock.getMilliseconds();
        probeTimer->start (probeTimeoutMs);
        triggerAsyncUpdate();
        return;
    }
    // No unit is left to probe, so the timer stops.
    probeTimer->stop();
}

void TarnelHidManager::endProbe (bool serialWasRead)
{
    auto* connection = findOwnedBy (this);
    if (connection == nullptr)
        return;

    auto& device = *connection->device;
    device.removeListener (this);
    // A unit that was never opened goes straight back to idle; an open one is closed.
    auto expected = static_cast<int> (HidDevice::openRequested);
    // Only openRequested goes back to idle; any other state is set to closeRequested.
    if (! device.state.compare_exchange_strong (expected, HidDevice::idle))
        device.state = HidDevice::closeRequested;

    connection->owner = nullptr;
    connection->serialRead = serialWasRead;
    connection->probeFailed = ! serialWasRead;
    // Chains to the next unit, so probes run one after another.
    startProbe();
    triggerAsyncUpdate();
}

void TarnelHidManager::hidDeviceReceiveCallback (const uint8* report, int length, uint8*&, int&)
{
    // Only full-size main frames count; settings frames and short reports do not end a probe.
    if (report == nullptr || length < TarnelHidFieldMap::frameSize ||
        TarnelHidFieldMap::getFrameType (report) != TarnelHidFieldMap::mainFrameType)
        return;

    const ScopedLock sl (getRegistryLock());
    auto* connection = findOwnedBy (this);
    if (connection == nullptr)
        return;

    // Example: a serial word of 0xfffe is stored as -2.
    connection->device->serial = decodeSerial (TarnelHidFieldMap::getSerialNumber (report));
    endProbe (true);
}

void TarnelHidManager::hidConnectionCallback (bool isConnected)
{
    // Only a disconnection matters here: a unit that drops while being probed ends its probe as
    // failed.
    if (isConnected)
        return;

    const ScopedLock sl (getRegistryLock());
    endProbe (false);
}

void TarnelHidManager::checkProbeTimeout()
{
    const ScopedLock sl (getRegistryLock());
    if (findOwnedBy (this) == nullptr)
    {
        probeTimer->stop();
        return;
    }

    const auto elapsed = clock.getMilliseconds() - probeStartedMs.load();
    // Example: with a 1000 ms timeout, a wake at 700 ms re-arms the timer for 300 ms.
    if (elapsed >= probeTimeoutMs)
        endProbe (false);
    else
        probeTimer->start (static_cast<int> (probeTimeoutMs - elapsed));
}

bool TarnelHidManager::claim (HardwareConnection& connection, HidDevice::Listener* bridge)
{
    // Another process, or another copy of the plug-in in this one, may have taken it since it was
    // looked at.
    if (! connection.ownership.tryAcquire (connection.device->ownershipLockFile))
        return false;

    connection.device->state = HidDevice::openRequested;
    connection.device->addListener (bridge);
    connection.owner = bridge;
    triggerAsyncUpdate();
    return true;
}

bool TarnelHidManager::connect (HidDevice::Listener* bridge, int rememberedSerial, int& takenSerial)
{
    if (bridge == nullptr)
        return false;

    const ScopedLock sl (getRegistryLock());
    // A unit that has left keeps its entry until the next resync, but is never claimed: nobody
    // would open it or tell the bridge that it is gone.
    const auto claimable = [] (const HardwareConnection& c)
    {
        // Claimable means unowned, serial read by a probe, still present, idle, and not locked by
        // another owner.
        return c.owner == nullptr && c.serialRead && ! c.device->removed.load() && c.device->state.load() == HidDevice::idle &&
               ! isOwnedElsewhere (c);
    };

    HardwareConnection* chosen = nullptr;
    // A nonzero remembered serial picks only that unit; 0 means no serial is remembered.
    if (rememberedSerial != 0)
    {
        for (auto& connection : connections)
        {
            if (connection->device->serial == rememberedSerial && claimable (*connection))
            {
                chosen = connection.get();
                break;
            }
        }
    }
    else
    {
        // Without a remembered serial a unit is taken only when exactly one is free. Unprobed
        // units count as free, so an unread second unit also blocks the choice.
        HardwareConnection* onlyFree = nullptr;
        int numFree = 0;
        for (auto& connection : connections)
        {
            if (connection->owner == nullptr && ! connection->device->removed.load() && ! isOwnedElsewhere (*connection))
            {
                ++numFree;
                onlyFree = connection.get();
            }
        }
        if (numFree == 1 && claimable (*onlyFree))
            chosen = onlyFree;
    }

    if (chosen == nullptr || ! claim (*chosen, bridge))
        return false;

    // Masked the same way as in getConnectionList, so both report the same serial.
    takenSerial = static_cast<int> (chosen->device->serial & 0xFFFFFFFF);
    return true;
}

void TarnelHidManager::disconnect (HidDevice::Listener* bridge)
{
    if (bridge == nullptr)
        return;

    const ScopedLock sl (getRegistryLock());
    auto* connection = findOwnedBy (bridge);
    if (connection == nullptr)
        return;

    auto& device = *connection->device;
    // One still waiting to be opened is simply not opened: it stays idle and free.
    auto expected = static_cast<int> (HidDevice::openRequested);
    // openRequested goes straight back to idle and open is asked to close; any other state is left
    // as it is.
    if (! device.state.compare_exchange_strong (expected, HidDevice::idle))
    {
        expected = HidDevice::open;
        device.state.compare_exchange_strong (expected, HidDevice::closeRequested);
    }

    device.removeListener (bridge);
    // The bridge is told directly because it is no longer a listener of the device.
    bridge->hidConnectionCallback (false);
    connection->owner = nullptr;
    // The machine-wide lock is released only after the unit is no longer owned here.
    connection->ownership.release();
    triggerAsyncUpdate();
}

std::vector<TarnelHidManager::ConnectionInfo> TarnelHidManager::getConnectionList() const
{
    const ScopedLock sl (getRegistryLock());
    std::vector<ConnectionInfo> list;
    list.reserve (connections.size());
    for (auto& connection : connections)
    {
        ConnectionInfo info;
        info.serial = static_cast<int> (connection->device->serial & 0xFFFFFFFF);
        info.owner = connection->owner;
        // Idle units are available unless another owner holds their lock; open ones are connected;
        // every other state counts as busy.
        switch (connection->device->state.load())
        {
            case HidDevice::idle:
                info.ownedElsewhere = isOwnedElsewhere (*connection);
                info.status = info.ownedElsewhere ? busy : available;
                break;
            case HidDevice::open: info.status = connected; break;
            default: info.status = busy; break;
        }
        list.push_back (info);
    }
    return list;
}

bool TarnelHidManager::hasIdleUnit() const
{
    const ScopedLock sl (getRegistryLock());
    return std::any_of (connections.begin(),
                        connections.end(),
                        [] (const auto& c) { return c->device->state.load() == HidDevice::idle && ! isOwnedElsewhere (*c); });
}

void TarnelHidManager::addConnectionListListener (ConnectionListListener* listener)
{
    const ScopedLock sl (getRegistryLock());
    connectionListListeners.push_back (listener);
}

void TarnelHidManager::removeConnectionListListener (ConnectionListListener* listener)
{
    const ScopedLock sl (getRegistryLock());
    connectionListListeners.erase (std::remove (connectionListListeners.begin(), connectionListListeners.end(), listener),
                                   connectionListListeners.end());
}

void TarnelHidManager::handleAsyncUpdate()
{
    // Listeners are copied under the lock and called outside it, so the lock is not held while a
    // listener runs.
    std::vector<ConnectionListListener*> snapshot;
    {
        const ScopedLock sl (getRegistryLock());
        snapshot = connectionListListeners;
    }

    // A listener may leave (or make another leave) while being told; one that left is skipped.
    for (auto* listener : snapshot)
    {
        bool stillListening = false;
        {
            const ScopedLock sl (getRegistryLock());
            stillListening =
                std::find (connectionListListeners.begin(), connectionListListeners.end(), listener) != connectionListListeners.end();
        }
        if (stillListening)
            listener->connectionListChanged();
    }
}
