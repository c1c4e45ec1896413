/*
 * Simulates a HID bus of attached SimulatedUnit ports, all guarded by one mutex. open() records
 * the vendor and product ids to match and the arrival and removal callbacks. Each runSlice reports
 * presence changes of matching ports, then sends each open port's due input reports. Otherwise it
 * sleeps on wakeEvent until the next report, a presence poll, its deadline or a signal. A port
 * gets a nonzero DeviceRef when it is reported present; the device calls look ports up by it, and
 * forget clears a port's device state.
 */
#include "kv_core/VirtualHidPlatform.h"

#include "kv_core/RuntimeLockFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace juce
{
namespace
{
// A unit this many report intervals behind starts afresh instead of catching up.
constexpr double maxReportsBehind = 5.0;

double nowMs()
{
    return Time::getMillisecondCounterHiRes();
}
} // namespace

VirtualHidPlatform::VirtualHidPlatform() = default;
VirtualHidPlatform::~VirtualHidPlatform() = default;

void VirtualHidPlatform::attach (std::shared_ptr<SimulatedUnit> unit, uint16 vendorId, uint16 productId)
{
    // A null unit is ignored, so every port holds a unit that the other methods dereference
    // without checking.
    if (unit == nullptr)
        return;

    const std::lock_guard<std::mutex> sl (lock);
    Port port;
    port.unit = std::move (unit);
    port.vendorId = vendorId;
    port.productId = productId;
    ports.push_back (std::move (port));
    // Wakes a runSlice sleeping with no time limit so the new port is looked at at once.
    wakeEvent.signal();
}

void VirtualHidPlatform::repeatArrival (const SimulatedUnit& unit)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Only marks the port; the next deliverPresenceChanges sends the extra arrival if the port is
    // still reported present.
    for (auto& port : ports)
        if (port.unit.get() == &unit)
            port.arrivalRepeated = true;
    wakeEvent.signal();
}

bool VirtualHidPlatform::isOpen (const SimulatedUnit& unit) const
{
    const std::lock_guard<std::mutex> sl (lock);
    for (auto& port : ports)
        if (port.unit.get() == &unit)
            return port.isOpen;
    return false;
}

bool VirtualHidPlatform::open (uint16 vendorId, uint16 productId, DeviceCallback arrival, DeviceCallback removal, void* context)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Only records the match and the callbacks; ports are reported by the next runSlice, not here.
    matching = true;
    matchVendorId = vendorId;
    matchProductId = productId;
    arrivalCallback = arrival;
    removalCallback = removal;
    callbackContext = context;
    return true;
}

void VirtualHidPlatform::close()
{
    const std::lock_guard<std::mutex> sl (lock);
    matching = false;
    // Every port loses its device id and callback, so a later open reports present units as new
    // arrivals with new ids.
    for (auto& port : ports)
        forget (port);
}

void VirtualHidPlatform::runSlice (int maxMilliseconds)
{
    // A negative limit means no deadline; the deadline is then computed but never read.
    const bool unlimited = maxMilliseconds < 0;
    const auto deadline = nowMs() + maxMilliseconds;
    for (;;)
    {
        // Each pass returns once anything is delivered, so a slice delivers one batch of presence
        // events or of reports.
        if (deliverPresenceChanges())
            return;

        const auto now = nowMs();
        if (deliverDueReports (now))
            return;

        // Example: with the deadline 20 ms away, the next report due in 4 ms and a matching port
        // attached, wait = min(20, 4, 10) = 4.
        auto wait = std::numeric_limits<double>::infinity();
        if (! unlimited)
        {
            wait = deadline - now;
            if (wait <= 0.0)
                return;
        }
        {
            const std::lock_guard<std::mutex> sl (lock);
            wait = jmin (wait, millisecondsUntilNextReport (now));
            // A unit is plugged in and out on its own front panel, which tells nobody.
            if (hasMatchingPort())
                wait = jmin (wait, static_cast<double> (presencePollMs));
        }
        // Infinite only with no limit, no open port with a callback and no matching port; the
        // slice then sleeps until attach, repeatArrival or wake signals.
        if (std::isinf (wait))
        {
            wakeEvent.wait (-1);
            return;
        }
        // A fractional wait is rounded up to at least 1 ms, so 0.3 ms waits 1 ms instead of
        // spinning; a signal ends the slice, while a timeout loops to deliver what is now due.
        if (wakeEvent.wait (jmax (1, static_cast<int> (std::ceil (wait)))))
            return;
    }
}

void VirtualHidPlatform::wake()
{
    wakeEvent.signal();
}

bool VirtualHidPlatform::isDevice (DeviceRef device)
{
    const std::lock_guard<std::mutex> sl (lock);
    const auto* port = findPort (device);
    // A unit replugged since it was reported has a new plug generation, so its old DeviceRef stops
    // being a device even before the removal is delivered.
    return port != nullptr && port->unit->isPluggedIn() && port->unit->getPlugGeneration() == port->plugGeneration;
}

bool VirtualHidPlatform::openDevice (DeviceRef device)
{
    const std::lock_guard<std::mutex> sl (lock);
    auto* port = findPort (device);
    // Fails for unknown devices, for unplugged units and for units whose faults say opening fails.
    if (port == nullptr || ! port->unit->isPluggedIn() || port->unit->getFaults().openFails)
        return false;

    port->isOpen = true;
    // The first input report is due at once.
    port->nextReportMs = nowMs();
    return true;
}

void VirtualHidPlatform::closeDevice (DeviceRef device)
{
    const std::lock_guard<std::mutex> sl (lock);
    if (auto* port = findPort (device))
    {
        port->isOpen = false;
        port->callback = nullptr;
    }
}

std::optional<int64> VirtualHidPlatform::getMaxInputReportSize (DeviceRef device)
{
    const std::lock_guard<std::mutex> sl (lock);
    if (auto* port = findPort (device))
        return port->unit->getFaults().maxInputReportSize;
    return std::nullopt;
}

std::optional<int64> VirtualHidPlatform::getMaxOutputReportSize (DeviceRef device)
{
    const std::lock_guard<std::mutex> sl (lock);
    if (auto* port = findPort (device))
        return port->unit->getFaults().maxOutputReportSize;
    return std::nullopt;
}

void VirtualHidPlatform::registerInputReportCallback (DeviceRef device,
                                                      uint8* buffer,
                                                      int64 bufferSize,
                                                      InputReportCallback callback,
                                                      void* context)
{
    const std::lock_guard<std::mutex> sl (lock);
    if (auto* port = findPort (device))
    {
        port->buffer = buffer;
        port->bufferSize = bufferSize;
        // A null buffer leaves the port with no callback, so deliverDueReports skips it.
        port->callback = buffer != nullptr ? callback : nullptr;
        port->callbackContext = context;
    }
}

bool VirtualHidPlatform::setReport (DeviceRef device, ReportType type, uint32 reportId, const uint8* data, int64 length)
{
    std::shared_ptr<SimulatedUnit> unit;
    {
        const std::lock_guard<std::mutex> sl (lock);
        auto* port = findPort (device);
        // Only output reports to an open port are accepted.
        if (port == nullptr || ! port->isOpen || type != ReportType::output)
            return false;
        unit = port->unit;
    }
    // Called with the lock released, through a copy of the port's shared_ptr.
    unit->receiveOutputReport (reportId, data, length);
    return true;
}

File VirtualHidPlatform::getOwnershipLockFile (DeviceRef device)
{
    int serial = 0;
    {
        const std::lock_guard<std::mutex> sl (lock);
        const auto* port = findPort (device);
        if (port == nullptr)
            return {};
        serial = port->unit->getSerial();
    }
    // The name depends only on the serial, so platforms simulating the same serial share one lock
    // file.
    return RuntimeLockFolder::createLockFile (RuntimeLockFolder::find(), "kv-tarnel-simulated-unit-" + String (serial) + ".lock");
}

bool VirtualHidPlatform::deliverPresenceChanges()
{
    std::vector<PresenceEvent> events;
    DeviceCallback arrival = nullptr;
    DeviceCallback removal = nullptr;
    void* context = nullptr;
    {
        const std::lock_guard<std::mutex> sl (lock);
        if (! matching)
            return false;

        for (auto& port : ports)
        {
            if (port.vendorId != matchVendorId || port.productId != matchProductId)
                continue;

            const bool plugged = port.unit->isPluggedIn();
            const auto generation = port.unit->getPlugGeneration();
            // An unplugged unit, or one replugged since it was reported, yields a removal and has
            // its device state cleared; a replugged one then arrives just below in the same pass
            // under a new DeviceRef.
            if (port.device != 0 && (! plugged || generation != port.plugGeneration))
            {
                events.push_back ({ false, port.device });
                forget (port);
            }
            if (port.device == 0 && plugged)
            {
                // Device ids only grow, so a replugged unit never gets its earlier DeviceRef back.
                port.device = nextDevice++;
                port.plugGeneration = generation;
                events.push_back ({ true, port.device });
            }
            else if (port.arrivalRepeated && port.device != 0)
            {
                events.push_back ({ true, port.device });
            }
            // Cleared after a fresh arrival too, since that arrival already reports the unit.
            port.arrivalRepeated = false;
        }
        arrival = arrivalCallback;
        removal = removalCallback;
        context = callbackContext;
    }

    // The callbacks are called from the copies taken under the lock, after it is released, so they
    // can call back into the platform without deadlocking on the non-recursive mutex.
    for (auto& event : events)
    {
        auto callback = event.arrived ? arrival : removal;
        if (callback != nullptr)
            callback (context, 0, event.device);
    }
    return ! events.empty();
}

bool VirtualHidPlatform::deliverDueReports (double now)
{
    bool delivered = false;
    // Ports are indexed and the lock is taken again for each one, because attach may grow the
    // vector while a callback runs; each open port yields at most one report per call.
    for (size_t i = 0;; ++i)
    {
        std::vector<uint8> report;
        InputReportCallback callback = nullptr;
        void* context = nullptr;
        uint8* buffer = nullptr;
        int64 bufferSize = 0;
        DeviceRef device = 0;
        {
            const std::lock_guard<std::mutex> sl (lock);
            if (i >= ports.size())
                break;

            auto& port = ports[i];
            if (! port.isOpen || port.callback == nullptr || now < port.nextReportMs)
                continue;

            const auto interval = static_cast<double> (port.unit->getReportIntervalMs());
            // Example with a 10 ms interval and nextReportMs 100: at now 103 the next report is
            // due at 110, which keeps the schedule; at now 170 it is 70 ms behind, more than 5 x
            // 10, so the next is due at 180 and the missed reports are dropped.
            port.nextReportMs = (now - port.nextReportMs > maxReportsBehind * interval) ? now + interval : port.nextReportMs + interval;
            report = port.unit->nextInputReport();
            callback = port.callback;
            context = port.callbackContext;
            buffer = port.buffer;
            bufferSize = port.bufferSize;
            device = port.device;
        }

        // The buffer belongs to the HID thread's receiver, which is the only caller of this.
        const auto copied = jmin (bufferSize, static_cast<int64> (report.size()));
        // Only as many bytes as fit are copied, but the callback is given the full report length.
        if (copied > 0)
            std::memcpy (buffer, report.data(), static_cast<size_t> (copied));
        callback (context, 0, device, ReportType::input, 0, buffer, static_cast<int64> (report.size()));
        delivered = true;
    }
    return delivered;
}

bool VirtualHidPlatform::hasMatchingPort() const
{
    // Runs with the lock held by runSlice.
    return matching &&
           std::any_of (ports.begin(),
                        ports.end(),
                        [this] (const Port& port) { return port.vendorId == matchVendorId && port.productId == matchProductId; });
}

double VirtualHidPlatform::millisecondsUntilNextReport (double now) const
{
    auto wait = std::numeric_limits<double>::infinity();
    // Only ports that are open and have a callback count.
    for (auto& port : ports)
        if (port.isOpen && port.callback != nullptr)
            wait = jmin (wait, port.nextReportMs - now);
    return wait;
}

VirtualHidPlatform::Port* VirtualHidPlatform::findPort (DeviceRef device)
{
    // 0 marks a port that is not reported present, so it never names a device.
    if (device == 0)
        return nullptr;
    for (auto& port : ports)
        if (port.device == device)
            return &port;
    return nullptr;
}

void VirtualHidPlatform::forget (Port& port)
{
    // The unit and ids are kept so the port can be reported again; openDevice sets nextReportMs
    // afresh.
    port.device = 0;
    port.isOpen = false;
    port.callback = nullptr;
    port.buffer = nullptr;
    port.bufferSize = 0;
}
} // namespace juce
