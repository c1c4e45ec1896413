#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built plug-in through a host-side format, the way a host does.
class PluginLoader
{
public:
    virtual ~PluginLoader() = default;
    virtual std::unique_ptr<juce::PluginDescription> describe() = 0;
    virtual juce::AudioPluginFormat& format() = 0;
    // LV2 lists parameters in an order of its own, so they are looked up by name there, and its
    // hosts show continuous values without asking the plug-in for a text.
    virtual bool keepsIndexOrder() const = 0;

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 256)
    {
        auto description = describe();
        if (description == nullptr)
            return nullptr;
        juce::String error;
        auto instance = format().createInstanceFromDescription (*description, sampleRate, blockSize, error);
        return error.isEmpty() ? std::move (instance) : nullptr;
    }

    // "VST3" or "LV2".
    static std::unique_ptr<PluginLoader> forFormat (const juce::String& name);
};

class Vst3Loader : public PluginLoader
{
public:
    std::unique_ptr<juce::PluginDescription> describe() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        vst3.findAllTypesForFile (found, TARNEL_VST3_BUNDLE);
        return found.isEmpty() ? nullptr : std::make_unique<juce::PluginDescription> (*found[0]);
    }
    juce::AudioPluginFormat& format() override { return vst3; }
    bool keepsIndexOrder() const override { return true; }

private:
    juce::VST3PluginFormat vst3;
};

class Lv2Loader : public PluginLoader
{
public:
    std::unique_ptr<juce::PluginDescription> describe() override
    {
        using namespace juce;
        lv2.searchPathsForPlugins (FileSearchPath (File (TARNEL_LV2_BUNDLE_DIR).getParentDirectory().getFullPathName()), true, false);
        OwnedArray<PluginDescription> found;
        lv2.findAllTypesForFile (found, TARNEL_LV2_URI);
        return found.isEmpty() ? nullptr : std::make_unique<PluginDescription> (*found[0]);
    }
    juce::AudioPluginFormat& format() override { return lv2; }
    bool keepsIndexOrder() const override { return false; }

private:
    juce::LV2PluginFormat lv2;
};

inline std::unique_ptr<PluginLoader> PluginLoader::forFormat (const juce::String& name)
{
    if (name == "VST3")
        return std::make_unique<Vst3Loader>();
    return std::make_unique<Lv2Loader>();
}
