#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <random>
#include <set>

using namespace juce;

namespace
{
// What the host must see of each parameter, by index; names, defaults and texts.
struct Expected
{
    const char* name;
    const char* defaultText;
    int numSteps; // 0: continuous
};

const Expected expected[] = {
    { "SNAPSHOT", "1", 32 },         { "CHANNEL", "STEREO", 3 },      { "ENGAGE 1", "ON", 2 },         { "HPF FREQ 1", "OFF", 5 },
    { "COMP MODE 1", "KV", 3 },      { "THRESHOLD 1", "-5.00", 0 },   { "RATIO STEP 1", "2:1", 4 },    { "RATIO FLOAT 1", "8.00", 0 },
    { "ATTACK 1", "30.00", 0 },      { "RELEASE 1", "250.00", 0 },    { "AUTO REL 1", "OFF", 2 },      { "MIX 1", "100.00", 0 },
    { "OUTPUT 1", "0.00", 0 },       { "KNEE 1", "5.00", 0 },         { "RANGE ENABLE 1", "OFF", 2 },  { "RANGE VALUE 1", "10.00", 0 },
    { "DRIVE MODE 1", "OFF", 4 },    { "DRIVE VALUE 1", "-1.00", 0 }, { "THD 1", "0.00", 0 },          { "WIDTH 1", "0.00", 0 },
    { "SC TYPE 1", "PEAK", 2 },      { "SC FEED 1", "FORWARD", 2 },   { "SC HW INSERT 1", "OFF", 2 },  { "SC HPF ENGAGE 1", "ON", 2 },
    { "SC HPF FREQ 1", "1.00", 0 },  { "SC MF ENGAGE 1", "ON", 2 },   { "SC MF GAIN 1", "125.00", 0 }, { "SC MF FREQ 1", "50.00", 0 },
    { "SC MF Q 1", "10.00", 0 },     { "SC LPF ENGAGE 1", "ON", 2 },  { "SC LPF FREQ 1", "20.00", 0 }, { "ENGAGE 2", "ON", 2 },
    { "HPF FREQ 2", "OFF", 5 },      { "COMP MODE 2", "KV", 3 },      { "THRESHOLD 2", "-5.00", 0 },   { "RATIO STEP 2", "2:1", 4 },
    { "RATIO FLOAT 2", "8.00", 0 },  { "ATTACK 2", "30.00", 0 },      { "RELEASE 2", "250.00", 0 },    { "AUTO REL 2", "OFF", 2 },
    { "MIX 2", "100.00", 0 },        { "OUTPUT 2", "0.00", 0 },       { "KNEE 2", "5.00", 0 },         { "RANGE ENABLE 2", "OFF", 2 },
    { "RANGE VALUE 2", "10.00", 0 }, { "DRIVE MODE 2", "OFF", 4 },    { "DRIVE VALUE 2", "-1.00", 0 }, { "THD 2", "0.00", 0 },
    { "WIDTH 2", "0.00", 0 },        { "SC TYPE 2", "PEAK", 2 },      { "SC FEED 2", "FORWARD", 2 },   { "SC HW INSERT 2", "OFF", 2 },
    { "SC HPF ENGAGE 2", "ON", 2 },  { "SC HPF FREQ 2", "1.00", 0 },  { "SC MF ENGAGE 2", "ON", 2 },   { "SC MF GAIN 2", "125.00", 0 },
    { "SC MF FREQ 2", "50.00", 0 },  { "SC MF Q 2", "10.00", 0 },     { "SC LPF ENGAGE 2", "ON", 2 },  { "SC LPF FREQ 2", "20.00", 0 },
    { "THD ENABLE 1", "ON", 2 },     { "THD ENABLE 2", "ON", 2 },
};
constexpr int numParams = static_cast<int> (std::size (expected));

// Loads the plug-in through a host-side format, the way a host does.
class Format
{
public:
    virtual ~Format() = default;
    virtual std::unique_ptr<PluginDescription> describe() = 0;
    virtual AudioPluginFormat& format() = 0;
    // LV2 lists parameters in an order of its own, so they are looked up by name there, and its
    // hosts show continuous values without asking the plug-in for a text.
    virtual bool keepsIndexOrder() const = 0;

    std::unique_ptr<AudioPluginInstance> load()
    {
        auto description = describe();
        if (description == nullptr)
            return nullptr;
        String error;
        auto instance = format().createInstanceFromDescription (*description, 48000.0, 256, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }
};

class Vst3 : public Format
{
public:
    std::unique_ptr<PluginDescription> describe() override
    {
        OwnedArray<PluginDescription> found;
        vst3.findAllTypesForFile (found, TARNEL_VST3_BUNDLE);
        return found.isEmpty() ? nullptr : std::make_unique<PluginDescription> (*found[0]);
    }
    AudioPluginFormat& format() override { return vst3; }
    bool keepsIndexOrder() const override { return true; }

private:
    VST3PluginFormat vst3;
};

class Lv2 : public Format
{
public:
    std::unique_ptr<PluginDescription> describe() override
    {
        lv2.searchPathsForPlugins (FileSearchPath (File (TARNEL_LV2_BUNDLE_DIR).getParentDirectory().getFullPathName()), true, false);
        OwnedArray<PluginDescription> found;
        lv2.findAllTypesForFile (found, TARNEL_LV2_URI);
        return found.isEmpty() ? nullptr : std::make_unique<PluginDescription> (*found[0]);
    }
    AudioPluginFormat& format() override { return lv2; }
    bool keepsIndexOrder() const override { return false; }

private:
    LV2PluginFormat lv2;
};

std::map<String, AudioProcessorParameter*> byName (AudioPluginInstance& instance)
{
    std::map<String, AudioProcessorParameter*> result;
    for (auto* p : instance.getParameters())
        result[p->getName (1024)] = p;
    return result;
}

// Plays a few blocks, and goes on playing until what the host reads satisfies `settled`: the
// plug-in's answers travel back with later blocks once its message thread has had its turn, which
// on a loaded machine may take many of them. Gives up only after a wait no healthy run comes near.
void runBlocks (
    AudioPluginInstance& instance,
    const std::function<bool()>& settled = [] { return true; })
{
    instance.prepareToPlay (48000.0, 256);
    AudioBuffer<float> buffer (2, 256);
    MidiBuffer midi;
    const auto deadline = Time::getMillisecondCounter() + 30000;
    for (int round = 0; round < 4 || (! settled() && Time::getMillisecondCounter() < deadline); ++round)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
        MessageManager::getInstance()->runDispatchLoopUntil (round < 4 ? 50 : 10);
    }
    instance.releaseResources();
}

// Every named parameter reads its value.
bool readsAll (std::map<String, AudioProcessorParameter*>& named, const std::map<String, float>& values)
{
    for (const auto& [name, value] : values)
        if (std::abs (named[name]->getValue() - value) > 1.0e-5f)
            return false;
    return true;
}

class HostFormats : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        if (String (GetParam()) == "VST3")
            host = std::make_unique<Vst3>();
        else
            host = std::make_unique<Lv2>();
    }

    std::unique_ptr<Format> host;
};

} // namespace

TEST_P (HostFormats, DescribesThePlugIn)
{
    auto description = host->describe();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "KV Tarnel");
    EXPECT_EQ (description->manufacturerName, "Korvane");
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
    EXPECT_FALSE (description->isInstrument);
    if (String (GetParam()) == "VST3")
    {
        EXPECT_EQ (description->version, "1.0.9");
        EXPECT_TRUE (description->category.contains ("Dynamics")) << description->category;
    }
}

TEST_P (HostFormats, ShowsEveryParameterWithItsNameDefaultTextAndSteps)
{
    auto instance = host->load();
    ASSERT_NE (instance, nullptr);
    auto reference = Vst3().load();
    ASSERT_NE (reference, nullptr);
    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), numParams);
    auto named = byName (*instance);

    for (int i = 0; i < numParams; ++i)
    {
        const auto& e = expected[i];
        auto* p = host->keepsIndexOrder() ? params[i] : named[e.name];
        ASSERT_NE (p, nullptr) << e.name;
        EXPECT_EQ (p->getName (1024), e.name) << "index " << i;
        if (host->keepsIndexOrder() || e.numSteps > 0)
        {
            EXPECT_EQ (p->getText (p->getDefaultValue(), 1024), e.defaultText) << e.name;
            EXPECT_EQ (p->getCurrentValueAsText(), e.defaultText) << e.name;
        }
        if (host->keepsIndexOrder())
        {
            EXPECT_EQ (p->getNumSteps(), e.numSteps > 0 ? e.numSteps : AudioProcessor::getDefaultNumParameterSteps()) << e.name;
        }
        else
        {
            // LV2 metadata carries six decimals.
            EXPECT_NEAR (p->getDefaultValue(), reference->getParameters()[i]->getDefaultValue(), 1.0e-5) << e.name;
            EXPECT_NEAR (p->getValue(), reference->getParameters()[i]->getValue(), 1.0e-5) << e.name;
        }
    }
}

TEST_P (HostFormats, ReadsTypedTexts)
{
    auto instance = host->load();
    ASSERT_NE (instance, nullptr);
    auto named = byName (*instance);
    ASSERT_NE (named["CHANNEL"], nullptr);
    ASSERT_NE (named["OUTPUT 1"], nullptr);

    EXPECT_FLOAT_EQ (named["CHANNEL"]->getValueForText ("DUAL"), 1.0f);
    EXPECT_FLOAT_EQ (named["CHANNEL"]->getValueForText ("M/S"), 0.5f);
    if (host->keepsIndexOrder())
    {
        EXPECT_FLOAT_EQ (named["OUTPUT 1"]->getValueForText ("10"), 0.75f);
        EXPECT_EQ (named["OUTPUT 1"]->getText (0.75f, 1024), "10.00");
    }
}

TEST_P (HostFormats, PassesAudioThroughBitForBit)
{
    auto instance = host->load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 256);

    AudioBuffer<float> buffer (2, 256);
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 256; ++s)
            buffer.setSample (c, s, sample (random));
    AudioBuffer<float> original (buffer);

    MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
        instance->processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), 256 * sizeof (float)), 0) << "channel " << c;
    instance->releaseResources();
}

// A project saved with one insert is opened later into a fresh one: every value comes back.
TEST_P (HostFormats, RestoresAStateSavedByAnotherInstance)
{
    auto saved = host->load();
    ASSERT_NE (saved, nullptr);
    auto named = byName (*saved);
    const std::map<String, float> changes { { "THRESHOLD 1", 0.25f }, { "CHANNEL", 1.0f }, { "RELEASE 2", 1.0f }, { "ENGAGE 1", 0.0f } };
    for (const auto& [name, value] : changes)
    {
        ASSERT_NE (named[name], nullptr) << name;
        named[name]->setValueNotifyingHost (value);
    }
    // LV2 carries host writes and the plug-in's answers with the audio blocks; the plug-in
    // applies host writes on its message thread.
    runBlocks (*saved);

    MemoryBlock state;
    saved->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);

    auto restored = host->load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    auto restoredNamed = byName (*restored);
    runBlocks (*restored, [&] { return readsAll (restoredNamed, changes); });

    for (const auto& [name, value] : changes)
        EXPECT_NEAR (restoredNamed[name]->getValue(), value, 1.0e-5) << name;

    MemoryBlock again;
    restored->getStateInformation (again);
    EXPECT_EQ (again, state) << "the restored insert saves the same bytes";
}

// Hosts keep automation lanes and controller mappings under these identifiers: VST3's are the hash
// of the index written as text, with the wrapper's own bypass after them; LV2's must be unique.
TEST_P (HostFormats, KeysEveryParameterByTheIdentifierHostsStoreAutomationUnder)
{
    auto instance = host->load();
    ASSERT_NE (instance, nullptr);
    auto named = byName (*instance);

    std::set<String> identifiers;
    for (const auto& e : expected)
    {
        auto* p = dynamic_cast<HostedAudioProcessorParameter*> (named[e.name]);
        ASSERT_NE (p, nullptr) << e.name;
        identifiers.insert (p->getParameterID());
    }
    EXPECT_EQ (static_cast<int> (identifiers.size()), numParams);

    if (host->keepsIndexOrder())
    {
        const auto idOf = [&] (const char* name)
        { return dynamic_cast<HostedAudioProcessorParameter*> (named[name])->getParameterID().toStdString(); };
        EXPECT_EQ (idOf ("SNAPSHOT"), "48");
        EXPECT_EQ (idOf ("AUTO REL 1"), "1567");
        EXPECT_EQ (idOf ("THD ENABLE 2"), "1723");
        const auto& params = instance->getParameters();
        for (int i = 0; i < numParams; ++i)
            EXPECT_EQ (dynamic_cast<HostedAudioProcessorParameter*> (params[i])->getParameterID().toStdString(),
                       String (static_cast<uint32> (String (i).hashCode())).toStdString())
                << expected[i].name;

        auto* bypass = dynamic_cast<HostedAudioProcessorParameter*> (instance->getBypassParameter());
        ASSERT_NE (bypass, nullptr);
        EXPECT_EQ (bypass->getParameterID().toStdString(), "1652125811") << "the wrapper's own bypass, 'byps'";
    }
}

// LV2 hosts list the one program as a preset labelled with its name. (The framework's VST3 host
// lists programs only of plug-ins with a program-change parameter, which one program does not get.)
TEST (HostFormatsLv2, LabelsThePresetOfItsOneProgram)
{
    auto instance = Lv2().load();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getNumPrograms(), 1);
    EXPECT_EQ (instance->getProgramName (0).toStdString(), "KV Tarnel");
}

// Whatever the host wrote before, a restored state is what every parameter reads afterwards; also
// a stepped parameter written off its grid, onto the step the state holds.
TEST_P (HostFormats, EveryParameterReadsTheRestoredValueAfterARestore)
{
    auto source = host->load();
    ASSERT_NE (source, nullptr);
    MemoryBlock state;
    source->getStateInformation (state);
    auto reference = byName (*source);

    auto instance = host->load();
    ASSERT_NE (instance, nullptr);
    auto named = byName (*instance);
    std::mt19937 random (77);
    std::uniform_real_distribution<float> anywhere (0.0f, 1.0f);
    for (const auto& e : expected)
        named[e.name]->setValueNotifyingHost (anywhere (random));
    named["ENGAGE 1"]->setValueNotifyingHost (0.615f); // snaps to ON, the value the state holds
    runBlocks (*instance);

    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    std::map<String, float> referenceValues;
    for (const auto& e : expected)
        referenceValues[e.name] = reference[e.name]->getValue();
    runBlocks (*instance, [&] { return readsAll (named, referenceValues); });

    for (const auto& e : expected)
        EXPECT_NEAR (named[e.name]->getValue(), reference[e.name]->getValue(), 1.0e-5) << e.name;
}

// A host writes every parameter, "SNAPSHOT" and "CHANNEL" far from the saved values, and restores
// a saved state in the same turn: every parameter reads the saved value as soon as the restore
// returns and still once the plug-in's message thread and the host's own queues have run, and the
// insert stays on the saved snapshot with the saved values. The plug-in answers the writes on its
// own thread while the host goes on, so a few rounds give the two every chance to cross.
TEST_P (HostFormats, HostWritesJustBeforeARestoreDoNotOutliveIt)
{
    for (unsigned round = 0; round < 6; ++round)
    {
        auto instance = host->load();
        ASSERT_NE (instance, nullptr);
        auto named = byName (*instance);
        MemoryBlock state;
        instance->getStateInformation (state);
        std::map<String, float> saved;
        for (const auto& e : expected)
            saved[e.name] = named[e.name]->getValue();
        ASSERT_EQ (saved["SNAPSHOT"], 0.0f);
        ASSERT_EQ (saved["CHANNEL"], 0.0f);

        std::mt19937 random (round);
        std::uniform_real_distribution<float> anywhere (0.0f, 1.0f);
        for (const auto& e : expected)
            named[e.name]->setValue (anywhere (random));
        named["SNAPSHOT"]->setValue (0.645f); // snapshot 20, off its step
        named["CHANNEL"]->setValue (1.0f);
        // One audio block, which is how LV2 carries host writes to the plug-in; no message-loop turn.
        {
            instance->prepareToPlay (48000.0, 256);
            AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            MidiBuffer midi;
            instance->processBlock (buffer, midi);
            instance->releaseResources();
        }
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        // An LV2 host reads the values it keeps itself until the plug-in answers with a block.
        if (host->keepsIndexOrder())
        {
            for (const auto& e : expected)
                EXPECT_NEAR (named[e.name]->getValue(), saved[e.name], 1.0e-5) << e.name << " right after the restore, round " << round;
        }

        runBlocks (*instance, [&] { return readsAll (named, saved); });
        runBlocks (*instance);
        for (const auto& e : expected)
            EXPECT_NEAR (named[e.name]->getValue(), saved[e.name], 1.0e-5) << e.name << " once both sides have run, round " << round;
        MemoryBlock again;
        instance->getStateInformation (again);
        EXPECT_EQ (again, state) << "the insert is on the saved snapshot with the saved values, round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostFormats, ::testing::Values ("VST3", "LV2"));

int main (int argc, char** argv)
{
    // With no DISPLAY JUCE tries ":0", where a window test running alongside may have started its
    // Xvfb and may end it at any moment: a display that cannot exist keeps these tests off it.
    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
        ::setenv ("DISPLAY", ":headless", 1);

    ::testing::InitGoogleTest (&argc, argv);
    ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    DeletedAtShutdown::deleteAll();
    return result;
}
