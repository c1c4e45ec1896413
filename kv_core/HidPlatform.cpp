#include "kv_core/HidPlatform.h"

#include "kv_core/EnvironmentText.h"
#include "kv_core/HidrawPlatform.h"
#include "kv_core/VirtualHidPlatform.h"

namespace juce
{
namespace
{
// "258, 1234" -> {258, 1234}; anything that is not a 16-bit number is passed over, and so is
// everything after the first HidPlatform::maxSimulatedUnits serials.
std::vector<int> parseSerials (const String& list)
{
    std::vector<int> serials;
    for (auto token : StringArray::fromTokens (list, ",", ""))
    {
        if (serials.size() == HidPlatform::maxSimulatedUnits)
            break;
        token = token.trim();
        if (token.isEmpty() || token.length() > 5 || ! token.containsOnly ("0123456789"))
            continue;
        const auto serial = token.getIntValue();
        if (serial <= 0xFFFF)
            serials.push_back (serial);
    }
    return serials;
}
} // namespace

std::unique_ptr<HidPlatform> HidPlatform::createDefault (uint16 vendorId, uint16 productId)
{
    return createFor (EnvironmentText::read ("TARNEL_SIMULATED_UNITS"), vendorId, productId);
}

std::unique_ptr<HidPlatform> HidPlatform::createFor (const String& simulatedUnits, uint16 vendorId, uint16 productId)
{
    const auto serials = parseSerials (simulatedUnits);
    if (serials.empty())
        return std::make_unique<HidrawPlatform>();

    auto platform = std::make_unique<VirtualHidPlatform>();
    for (auto serial : serials)
    {
        // Units for demonstrations and for trying the product without the hardware: their meters
        // move as with music playing.
        auto unit = std::make_shared<SimulatedUnit> (serial);
        unit->playProgram (true);
        platform->attach (std::move (unit), vendorId, productId);
    }
    return platform;
}
} // namespace juce
