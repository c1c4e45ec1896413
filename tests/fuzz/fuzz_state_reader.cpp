// Feeds arbitrary bytes to everything that reads a saved state: the bounded value-tree reader on
// its own, and a plug-in instance's setStateInformation (legacy chunk, current and earliest trees).
// A tree the reader accepts must survive a write, a second read and a second write byte for byte
// (bytes, not values, are compared: a NaN never equals itself). After any block the instance must
// hold only usable values. Crashes, hangs and huge allocations are caught by the sanitizers and by
// libFuzzer's own limits.
#include "kv_core/KvValueTreeReader.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"

#include <cmath>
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

bool isUsable (const juce::var& value)
{
    return (value.isBool() || value.isInt() || value.isInt64() || value.isDouble()) && std::isfinite (static_cast<double> (value));
}

void checkInstance (TarnelPluginInstance& instance)
{
    const auto& model = instance.getTarnelParamsManager();
    for (int i = 0; i < ParamData::numParams; ++i)
    {
        if (! std::isfinite (model.getParamValue (i)))
            std::abort();
        for (int k = 0; k < ParamData::numSnapshots; ++k)
            if (! std::isfinite (model.getSnapshotValue (k, i)))
                std::abort();
    }
    for (int j = 0; j < ParamData::numNaParams; ++j)
        if (! isUsable (model.getNonAutomatableParamValue (j)))
            std::abort();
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
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (! delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    checkInstance (instance);
    return 0;
}
