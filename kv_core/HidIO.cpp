/*
 * Builds the record of matching ids and the platform that the HidManager thread reads.
 */
#include "kv_core/HidIO.h"

namespace juce
{
HidIO::HidIO (HidManager& ownerToUse, uint16 vendor, uint16 product, std::unique_ptr<HidPlatform> platformToUse)
    : owner (ownerToUse),
      vendorId (vendor),
      productId (product),
      platform (std::move (platformToUse))
{
}
} // namespace juce
