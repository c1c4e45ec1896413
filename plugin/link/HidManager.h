#pragma once

#include "kv_core/HidManager.h"
#include "kv_core/HidOwnershipLock.h"
#include "kv_core/HidSyncClock.h"

#include <memory>
#include <vector>

// The registry of the units plugged into this computer, shared by every instance in the process.
// It keeps one record per unit with the unit's owner (none when free, the registry while it reads
// the unit's serial, an instance's bridge while that instance drives it), reads each new unit's
// serial from its first main frame one unit at a time, attaches bridges to units and releases
// them, and tells its listeners on the message thread after every change.
//
// A bridge's claim on a unit, real or simulated, also takes the unit's machine-wide lock, held
// until the unit is released or leaves, so another host on this computer, or another of our
// plug-in binaries in this host, cannot drive it meanwhile. A unit whose lock is held elsewhere is listed as busy and is
// neither claimed nor counted as idle; the probe still reads its serial, which only listens.
//
// Its lists and the units' listeners are guarded by the transport's registry lock, which the HID
// thread holds while it hands a unit's report or event to a listener.
class TarnelHidManager final : public juce::HidManager, public juce::HidDevice::Listener, private juce::AsyncUpdater
{
public:
    static constexpr juce::uint16 unitVendorId = 0x1209;
    static constexpr juce::uint16 unitProductId = 0x7A11;
    // A unit that shows no main frame within this time after its probe began is given up, so
    // one silent unit does not hold up the probe of every other one.
    static constexpr int probeTimeoutMs = 2000;

    enum Status
    {
        busy = 0,
        connected = 1,
        available = 2
    };

    struct ConnectionInfo
    {
        int serial = -1; // the low 32 bits of the unit's serial
        int status = busy;
        juce::HidDevice::Listener* owner = nullptr;
        // Driven by another host on this computer, or by our other plug-in format in this host:
        // listed busy, and no instance here can take it until it is let go.
        bool ownedElsewhere = false;
    };

    class ConnectionListListener
    {
    public:
        virtual ~ConnectionListListener() = default;
        // Message thread, after every change of the registry.
        virtual void connectionListChanged() = 0;
    };

    struct HardwareConnection
    {
        std::shared_ptr<juce::HidDevice> device;
        juce::HidDevice::Listener* owner = nullptr;
        bool stale = false;
        // Whether the serial was read; a unit's serial may read as any number, negative included.
        bool serialRead = false;
        // The probe gave up on the unit; it is tried again after the next arrival of a unit.
        bool probeFailed = false;
        // Held while a bridge owns the unit.
        juce::HidOwnershipLock ownership;
    };

    // Starts the HID thread on the platform given (none: no unit is ever found). The clock times
    // the probe and the hardware link's sync objects.
    explicit TarnelHidManager (std::unique_ptr<juce::HidPlatform> platform,
                               juce::HidSyncClock& clock = juce::HidSyncClock::getSystemClock());
    ~TarnelHidManager() override;

    // Message thread. Attaches the bridge to the idle unit with the remembered serial, or, with
    // none remembered (0), to the only free unit if it is idle. Only a unit whose serial was read
    // and whose machine-wide lock this registry could take is claimed; a unit owned elsewhere is
    // not free. True when a unit was claimed; its serial is then in takenSerial.
    bool connect (juce::HidDevice::Listener* bridge, int rememberedSerial, int& takenSerial);

    // Message thread. Releases the unit the bridge owns: the bridge hears no more of it and is
    // told it is disconnected on this thread; an open unit is closed, one still waiting to be
    // opened goes back to idle. Nothing when the bridge owns no unit.
    void disconnect (juce::HidDevice::Listener* bridge);

    // Message thread. One entry per unit, in order of arrival; a unit owned elsewhere is busy.
    std::vector<ConnectionInfo> getConnectionList() const;
    // Whether any listed unit is idle and not owned elsewhere.
    bool hasIdleUnit() const;

    void addConnectionListListener (ConnectionListListener* listener);
    void removeConnectionListListener (ConnectionListListener* listener);

    juce::HidSyncClock& getSyncClock() const noexcept { return clock; }

    // The serial probe, HID thread.
    void hidDeviceReceiveCallback (const juce::uint8* report, int length, juce::uint8*& reply, int& replyLength) override;
    void hidConnectionCallback (bool connected) override;

    static int decodeSerial (int word) noexcept;

private:
    void handleAsyncUpdate() override;
    void resync();
    void startProbe();
    void endProbe (bool serialWasRead);
    void checkProbeTimeout();
    HardwareConnection* findOwnedBy (const juce::HidDevice::Listener* owner);
    static bool isOwnedElsewhere (const HardwareConnection& connection);
    // False, taking nothing, when the unit's machine-wide lock is held elsewhere.
    bool claim (HardwareConnection& connection, juce::HidDevice::Listener* bridge);

    juce::HidSyncClock& clock;
    std::unique_ptr<juce::HidSyncClock::Timer> probeTimer;
    std::atomic<juce::int64> probeStartedMs { 0 };

    // Guarded by the registry lock.
    std::vector<std::unique_ptr<HardwareConnection>> connections;
    std::vector<ConnectionListListener*> connectionListListeners;
};
