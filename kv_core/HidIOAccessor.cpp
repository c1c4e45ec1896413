/*
 * Connects the platform's plain function callbacks to the manager and unit records through their
 * context pointers. Input reports go to every listener of the unit, and the one reply left in the
 * unit's reply buffer goes back as an output report. Arrivals and removals go to HidManager, which
 * they may reach as a friend.
 */
#include "kv_core/HidIOAccessor.h"

#include "kv_core/HidDevice.h"
#include "kv_core/HidManager.h"

namespace juce
{
void HidIOAccessor::Handle_InputReportCallback (void* context,
                                                int result,
                                                HidPlatform::DeviceRef,
                                                HidPlatform::ReportType type,
                                                uint32,
                                                const uint8* report,
                                                int64 length)
{
    // A failed read, a feature or output report, or a missing context is dropped before anything
    // is dereferenced.
    if (context == nullptr || report == nullptr || result != 0 || type != HidPlatform::ReportType::input)
        return;

    auto& device = *static_cast<HidDevice*> (context);
    auto& platformDevice = device.platformDevice;

    // Only whole reports of the declared size; a longer one was cut off in the buffer.
    if (length != platformDevice.maxInputReportSize)
        return;

    auto& reply = platformDevice.replyBuffer;
    // Starting at -1 means nothing is sent when no listener replies, because the send below needs
    // a length above zero.
    int replyLength = -1;
    device.callListeners (
        [&] (HidDevice::Listener& listener)
        {
            // Each listener gets its own copy of the pointer to the shared buffer, so one that
            // repoints it affects no other listener. They all write the same bytes, and whatever
            // the last writer left is what gets sent.
            auto* replyBytes = reply.data();
            listener.hidDeviceReceiveCallback (report, static_cast<int> (length), replyBytes, replyLength);
        });

    // reply[0] is the report id and the rest is the report: a replyLength of 65 sends id reply[0]
    // with the 64 bytes after it. A length beyond the buffer sends nothing.
    if (replyLength > 0 && static_cast<size_t> (replyLength) <= reply.size())
        platformDevice.platform->setReport (platformDevice.device,
                                            HidPlatform::ReportType::output,
                                            reply[0],
                                            reply.data() + 1,
                                            replyLength - 1);
}

void HidIOAccessor::Handle_DeviceMatchingCallback (void* context, int result, HidPlatform::DeviceRef device)
{
    // The context is the HidManager that run() handed to platform.open.
    if (context != nullptr && result == 0)
        static_cast<HidManager*> (context)->deviceArrived (device);
}

void HidIOAccessor::Handle_RemovalCallback (void* context, int result, HidPlatform::DeviceRef device)
{
    if (context != nullptr && result == 0)
        static_cast<HidManager*> (context)->deviceRemoved (device);
}
} // namespace juce
