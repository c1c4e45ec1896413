#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace juce
{
// Reads a device's HID report descriptor for the largest input and output report it declares,
// in bytes as they travel: the report's fields, plus one byte for the report id when the device
// numbers its reports. Hostile or truncated descriptors give what was declared up to the damage;
// nothing is read past the given bytes.
class HidReportDescriptor
{
public:
    struct Sizes
    {
        std::optional<int64> maxInputReportSize; // none when no input report is declared
        std::optional<int64> maxOutputReportSize;
    };

    static Sizes parse (const uint8* data, size_t size);
};
} // namespace juce
