// Feeds arbitrary bytes to the reading of a hidraw device's uevent as the sysfs scan does it: the
// file's bytes (as many as the scan reads) go to HidrawPlatform::parseHidId, which finds the
// device's ids on its HID_ID line. Ids are found only where the text holds a HID_ID line, and a
// line of any bytes before it, as a device's own name may be, changes nothing. Over-reads are
// caught by the address sanitizer: the input is exactly as long as the file.
#include "kv_core/HidrawPlatform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
// As much of the file as the scan reads.
constexpr size_t ueventLimit = 8192;

struct Ids
{
    bool found = false;
    juce::uint16 vendor = 0;
    juce::uint16 product = 0;

    bool operator== (const Ids& other) const
    {
        return found == other.found && (! found || (vendor == other.vendor && product == other.product));
    }
};

Ids parse (const std::vector<uint8_t>& uevent)
{
    // A copy of exactly this length, so a read past it is caught.
    const std::unique_ptr<uint8_t[]> exact (new uint8_t[uevent.size()]);
    std::copy (uevent.begin(), uevent.end(), exact.get());
    Ids ids;
    ids.found = juce::HidrawPlatform::parseHidId (exact.get(), uevent.size(), ids.vendor, ids.product);
    return ids;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> uevent (data, data + std::min (size, ueventLimit));
    const auto ids = parse (uevent);

    const auto text = std::string_view (reinterpret_cast<const char*> (uevent.data()),
                                        static_cast<size_t> (std::find (uevent.begin(), uevent.end(), 0) - uevent.begin()));
    if (ids.found && text.find ("HID_ID=") == std::string_view::npos)
        std::abort();

    // The same bytes as a name line in front: a name is never taken for the ids.
    std::vector<uint8_t> named { 'H', 'I', 'D', '_', 'N', 'A', 'M', 'E', '=' };
    for (auto byte : uevent)
        named.push_back (byte == '\n' || byte == '\r' || byte == 0 ? uint8_t { '?' } : byte);
    named.push_back ('\n');
    named.insert (named.end(), uevent.begin(), uevent.end());
    if (! (parse (named) == ids))
        std::abort();
    return 0;
}
