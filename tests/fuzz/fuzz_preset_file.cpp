// Feeds arbitrary bytes to the load of a preset file as the load dialog's answer reaches it: the
// bytes are written to a file and the instance loads that file. After any load the instance must
// hold only usable values.
#include "ModelCheck.h"
#include "plugin/core/Main.h"

#include <cstdint>
#include <memory>

using namespace juce;

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryFile preset { ".kvrp" };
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
    auto& f = fixture();
    auto& instance = *f.instance;
    const auto& file = f.preset.getFile();
    if (! file.replaceWithData (data, size) && size > 0)
        std::abort();

    instance.loadPresetFile (file);
    // Deliver what the load posted (the recall, the linkers), so nothing piles up.
    fuzz::deliverPosted();
    fuzz::checkModel (instance.getTarnelParamsManager());
    return 0;
}
