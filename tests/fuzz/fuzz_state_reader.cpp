// Feeds arbitrary bytes to the bounded value-tree reader. Whatever it accepts must survive a write,
// a second read and a second write byte for byte (bytes, not values, are compared: a NaN never
// equals itself); anything else must be rejected without a crash, a hang or a huge allocation
// (the sanitizers and libFuzzer's own limits watch for those).
#include "kv_core/KvValueTreeReader.h"

#include <cstdint>
#include <cstdlib>

namespace
{
juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto tree = juce::KvValueTreeReader::read (data, size);
    if (! tree.isValid())
        return 0;

    const auto written = bytesOf (tree);
    const auto again = juce::KvValueTreeReader::read (written.getData(), written.getSize());
    if (! again.isValid() || bytesOf (again) != written)
        std::abort();
    return 0;
}
