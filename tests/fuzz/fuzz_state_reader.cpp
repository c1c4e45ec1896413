// Feeds arbitrary bytes to everything that reads a saved state: the bounded value-tree reader on
// its own, and a plug-in instance's setStateInformation (legacy chunk, current and earliest trees).
// A tree the reader accepts must survive a write, a second read and a second write byte for byte
// (bytes, not values, are compared: a NaN never equals itself). After any block the instance must
// hold only usable values, each within its range. Crashes, hangs and huge allocations are caught by
// the sanitizers and by libFuzzer's own limits.
#include "ModelCheck.h"
#include "kv_core/KvValueTreeReader.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

void checkReaderRoundTrip (const uint8_t* data, size_t size)
{
    const auto tree = juce::KvValueTreeReader::read (data, size);
    if (! tree.isValid())
        return;

    const auto written = bytesOf (tree);
    const auto again = juce::KvValueTreeReader::read (written.getData(), written.getSize());
    if (! again.isValid() || bytesOf (again) != written)
        std::abort();
}

void checkInstance (TarnelPluginInstance& instance)
{
    fuzz::checkModel (instance.getTarnelParamsManager());
    if (instance.viewType < GuiEnums::basicControls || instance.viewType > GuiEnums::extendedControlsWithSidechain)
        std::abort();
}

struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<TarnelPluginInstance> instance = std::make_unique<TarnelPluginInstance>();

    ~Fixture() { instance.reset(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    checkReaderRoundTrip (data, size);

    auto& instance = *fixture().instance;
    instance.setStateInformation (data, static_cast<int> (std::min<size_t> (size, INT32_MAX)));
    // Deliver what the restore posted (the recall, the linkers), so nothing piles up.
    fuzz::deliverPosted();
    checkInstance (instance);
    return 0;
}
