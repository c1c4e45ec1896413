#pragma once

#include "kv_core/HidPlatform.h"

namespace juce
{
// The three callbacks the platform layer calls on the HID thread. Their context is the HidDevice
// for input reports and the HidManager for arrivals and removals.
class HidIOAccessor
{
public:
    static void Handle_InputReportCallback (void* context,
                                            int result,
                                            HidPlatform::DeviceRef sender,
                                            HidPlatform::ReportType type,
                                            uint32 reportId,
                                            const uint8* report,
                                            int64 length);
    static void Handle_DeviceMatchingCallback (void* context, int result, HidPlatform::DeviceRef device);
    static void Handle_RemovalCallback (void* context, int result, HidPlatform::DeviceRef device);
};
} // namespace juce
