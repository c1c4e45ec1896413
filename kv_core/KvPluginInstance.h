#pragma once

#include "kv_core/KvParamsManager.h"

#include <memory>

namespace juce
{
// The maker's reusable plug-in base: owns the parameter hub, publishes its host parameters in
// index order and leaves audio untouched.
class KvPluginInstance : public AudioProcessor
{
public:
    KvPluginInstance (std::unique_ptr<KvParamsManager> hub, const BusesProperties& buses);
    ~KvPluginInstance() override;

    const String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (AudioBuffer<float>& buffer, MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const String getProgramName (int index) override;
    void changeProgramName (int index, const String& newName) override;
    void getStateInformation (MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    KvParamsManager& getParamsManager() const noexcept { return *paramsManager; }

protected:
    // Deleted before the processor base destroys the host parameters it points to.
    std::unique_ptr<KvParamsManager> paramsManager;
};
} // namespace juce
