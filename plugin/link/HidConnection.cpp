/*
 * Keeps one process-wide TarnelHidConnection whose manager is created on the first acquire and
 * deleted when the count falls back to zero. acquire, release, the read-outs and setBackend all
 * take the same count lock. A backend set before an acquire therefore decides the platform and
 * clock of the next manager built.
 */
#include "plugin/link/HidConnection.h"

using namespace juce;

juce::SingletonHolder<TarnelHidConnection, juce::CriticalSection, false> TarnelHidConnection::singletonHolder;

namespace
{
// Guards the count and the backend: instances may be built and destroyed on host threads.
CriticalSection& countLock()
{
    static CriticalSection lock;
    return lock;
}

TarnelHidConnection::Backend& backendInUse()
{
    static TarnelHidConnection::Backend backend;
    return backend;
}
} // namespace

TarnelHidConnection::TarnelHidConnection()
{
    const auto& backend = backendInUse();
    // The backend is read once, here, so changing it later leaves a manager that already exists on
    // its old platform and clock.
    auto platform = backend.createPlatform != nullptr
                        ? backend.createPlatform()
                        : HidPlatform::createDefault (TarnelHidManager::unitVendorId, TarnelHidManager::unitProductId);
    auto& clock = backend.clock != nullptr ? *backend.clock : HidSyncClock::getSystemClock();
    manager = std::make_unique<TarnelHidManager> (std::move (platform), clock);
}

TarnelHidConnection::~TarnelHidConnection()
{
    // The manager, and with it its HID thread, is destroyed before the holder's pointer to this
    // instance is cleared.
    manager.reset();
    singletonHolder.clear (this);
}

TarnelHidManager& TarnelHidConnection::acquire()
{
    const ScopedLock sl (countLock());
    auto* connection = singletonHolder.get();
    // get() creates the connection when none exists, so the first acquire after a deletion starts
    // a new manager.
    ++connection->count;
    return *connection->manager;
}

void TarnelHidConnection::release()
{
    const ScopedLock sl (countLock());
    auto* connection = singletonHolder.instance.load();
    // A release with no live connection returns early and cannot drive the count of a deleted one.
    if (connection == nullptr)
        return;

    if (--connection->count <= 0)
        singletonHolder.deleteInstance();
}

TarnelHidManager* TarnelHidConnection::getManagerIfExists()
{
    const ScopedLock sl (countLock());
    auto* connection = singletonHolder.instance.load();
    return connection != nullptr ? connection->manager.get() : nullptr;
}

int TarnelHidConnection::getCount()
{
    const ScopedLock sl (countLock());
    auto* connection = singletonHolder.instance.load();
    return connection != nullptr ? connection->count : 0;
}

void TarnelHidConnection::setBackend (Backend backend)
{
    const ScopedLock sl (countLock());
    backendInUse() = std::move (backend);
}
