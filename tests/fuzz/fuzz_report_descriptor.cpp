// Feeds arbitrary bytes, as a device or sysfs hands them, to HidReportDescriptor::parse, which
// finds the largest input and output report of a hidraw device. A size is never beyond what the
// saturated sums allow, and a descriptor cut short declares no more than the whole one: what the
// cut-off bytes add can only grow the sizes. Over-reads are caught by the address sanitizer: the
// input is exactly as long as the descriptor.
#include "kv_core/HidReportDescriptor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
// The kernel's limit for a report descriptor; the platform reads no more.
constexpr size_t descriptorLimit = 4096;

// 2^32 bits, rounded up to bytes, plus the report id byte.
constexpr juce::int64 largestSize = (juce::int64 { 1 } << 29) + 1;

juce::HidReportDescriptor::Sizes parseExactly (const uint8_t* data, size_t size)
{
    const std::unique_ptr<uint8_t[]> exact (new uint8_t[size]);
    std::copy (data, data + size, exact.get());
    return juce::HidReportDescriptor::parse (exact.get(), size);
}

void checkBounds (const std::optional<juce::int64>& size)
{
    if (size.has_value() && (*size < 0 || *size > largestSize))
        std::abort();
}

// A size of the cut descriptor must still be there, at least as large, in the whole one.
void checkGrows (const std::optional<juce::int64>& cut, const std::optional<juce::int64>& whole)
{
    if (cut.has_value() && (! whole.has_value() || *whole < *cut))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    size = std::min (size, descriptorLimit);
    const auto whole = parseExactly (data, size);
    checkBounds (whole.maxInputReportSize);
    checkBounds (whole.maxOutputReportSize);

    if (size > 0)
    {
        const auto cut = parseExactly (data, data[0] % size);
        checkGrows (cut.maxInputReportSize, whole.maxInputReportSize);
        checkGrows (cut.maxOutputReportSize, whole.maxOutputReportSize);
    }
    return 0;
}
