/*
 * Works out the largest input and output report sizes from a HID report descriptor. It walks the
 * short items and keeps the global Report Size, Report Count and Report ID, with a bounded Push
 * and Pop stack. Each Input or Output main item adds size times count bits to the total for its
 * report id. The largest total is rounded up to bytes, plus one byte when any Report ID item was
 * seen.
 */
#include "kv_core/HidReportDescriptor.h"

#include <array>
#include <vector>

namespace juce
{
namespace
{
// Item prefixes: size in bits 0-1, type in bits 2-3, tag in bits 4-7.
constexpr int typeMain = 0;
constexpr int typeGlobal = 1;
// Tag 8 is both Input and Report ID, and the item type tells them apart.
constexpr int tagInput = 8;
constexpr int tagOutput = 9;
constexpr int tagReportSize = 7;
constexpr int tagReportId = 8;
constexpr int tagReportCount = 9;
constexpr int tagPush = 10;
constexpr int tagPop = 11;
// A long item carries no report fields, so it is only skipped.
constexpr uint8 longItemPrefix = 0xFE;

// Beyond this a report is absurd; sums saturate here so nothing overflows.
constexpr uint64 bitLimit = uint64 { 1 } << 32;
// Pushes past this depth are ignored while pops still work, so a descriptor cannot grow the stack
// without limit.
constexpr size_t maxPushDepth = 32;

struct GlobalState
{
    uint64 reportSize = 0;
    uint64 reportCount = 0;
    uint32 reportId = 0;
};

struct Totals
{
    // One bit total per report id, with id 0 used for reports that carry no id.
    std::array<uint64, 256> bits {};
    bool any = false;

    void add (uint32 reportId, uint64 size, uint64 count)
    {
        // Saturates instead of overflowing. For example, size 8 and count 2^30 exceed 2^32 / 8, so
        // the field counts as 2^32 bits.
        const auto fieldBits = (size != 0 && count > bitLimit / size) ? bitLimit : size * count;
        auto& total = bits[reportId & 0xFF];
        total = jmin (bitLimit, total + fieldBits);
        any = true;
    }

    std::optional<int64> largestInBytes (bool numbered) const
    {
        if (! any)
            return std::nullopt;
        uint64 largest = 0;
        for (auto b : bits)
            largest = jmax (largest, b);
        // For example, 13 bits in the largest report give (13 + 7) / 8 = 2 bytes, and 3 bytes when
        // the reports are numbered.
        return static_cast<int64> ((largest + 7) / 8 + (numbered ? 1 : 0));
    }
};
} // namespace

HidReportDescriptor::Sizes HidReportDescriptor::parse (const uint8* data, size_t size)
{
    Totals input, output;
    GlobalState global;
    std::vector<GlobalState> stack;
    bool numbered = false;

    size_t at = 0;
    // A null pointer returns no sizes for either direction.
    while (data != nullptr && at < size)
    {
        const auto prefix = data[at];
        if (prefix == longItemPrefix)
        {
            // The data-size byte must lie inside the buffer. A skip that lands past the end simply
            // ends the loop.
            if (at + 1 >= size)
                break;
            at += 3 + static_cast<size_t> (data[at + 1]); // prefix, data size, long tag, data
            continue;
        }

        // Size code 3 stands for 4 data bytes, so items carry 0, 1, 2 or 4 bytes.
        const auto dataSize = static_cast<size_t> ((prefix & 0x03) == 3 ? 4 : (prefix & 0x03));
        if (at + 1 + dataSize > size)
            break; // truncated item

        uint32 value = 0;
        // Item data is little-endian.
        for (size_t i = 0; i < dataSize; ++i)
            value |= static_cast<uint32> (data[at + 1 + i]) << (8 * i);

        const int type = (prefix >> 2) & 0x03;
        const int tag = prefix >> 4;
        at += 1 + dataSize;

        if (type == typeGlobal)
        {
            switch (tag)
            {
                case tagReportSize: global.reportSize = value; break;
                case tagReportCount: global.reportCount = value; break;
                case tagReportId:
                    global.reportId = value & 0xFF;
                    // One Report ID item anywhere marks every report as numbered, and this changes
                    // both results.
                    numbered = true;
                    break;
                case tagPush:
                    if (stack.size() < maxPushDepth)
                        stack.push_back (global);
                    break;
                case tagPop:
                    if (! stack.empty())
                    {
                        global = stack.back();
                        stack.pop_back();
                    }
                    break;
                default: break;
            }
        }
        else if (type == typeMain)
        {
            // Main items other than Input and Output, such as Feature or Collection, add nothing.
            if (tag == tagInput)
                input.add (global.reportId, global.reportSize, global.reportCount);
            else if (tag == tagOutput)
                output.add (global.reportId, global.reportSize, global.reportCount);
        }
    }

    return { input.largestInBytes (numbered), output.largestInBytes (numbered) };
}
} // namespace juce
