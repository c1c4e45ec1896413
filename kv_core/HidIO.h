#pragma once

#include "kv_core/HidPlatform.h"

#include <memory>

namespace juce
{
class HidManager;

// What the HID thread matches and the platform layer it matches through. Made by
// HidManager::initIO on the message thread; from then on the platform is used on the HID thread
// only (wake() apart).
class HidIO
{
public:
    HidIO (HidManager& owner, uint16 vendorId, uint16 productId, std::unique_ptr<HidPlatform> platform);

    HidIO (const HidIO&) = delete;
    HidIO& operator= (const HidIO&) = delete;

    HidManager& owner;
    const uint16 vendorId;
    const uint16 productId;

    // None when no platform is available; the HID thread then ends at once and no unit is found.
    const std::unique_ptr<HidPlatform> platform;
};
} // namespace juce
