#include "kv_core/KvPluginInstance.h"

namespace juce
{
KvPluginInstance::KvPluginInstance (std::unique_ptr<KvParamsManager> hub, const BusesProperties& buses)
    : AudioProcessor (buses),
      paramsManager (std::move (hub))
{
    // Index order is the order in which the host lists the parameters.
    for (auto& parameter : paramsManager->releaseHostParameters())
        addParameter (parameter.release());
}

KvPluginInstance::~KvPluginInstance()
{
    paramsManager.reset();
}

const String KvPluginInstance::getName() const
{
    return "KV Tarnel";
}
void KvPluginInstance::prepareToPlay (double, int)
{
    // An LV2 host learns parameter values only from messages the plug-in sends, never from the
    // defaults in the bundle's description, so its controls would read zero until each value
    // happened to change. Announce every value when the host prepares the insert.
    if (wrapperType == wrapperType_LV2)
        for (auto* parameter : getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
void KvPluginInstance::releaseResources() {}
void KvPluginInstance::processBlock (AudioBuffer<float>&, MidiBuffer&) {}
double KvPluginInstance::getTailLengthSeconds() const
{
    return 0.0;
}
bool KvPluginInstance::acceptsMidi() const
{
    return false;
}
bool KvPluginInstance::producesMidi() const
{
    return false;
}
bool KvPluginInstance::isMidiEffect() const
{
    return false;
}
int KvPluginInstance::getNumPrograms()
{
    return 1;
}
int KvPluginInstance::getCurrentProgram()
{
    return 0;
}
void KvPluginInstance::setCurrentProgram (int) {}
const String KvPluginInstance::getProgramName (int)
{
    // VST3 hosts require a program name, and LV2 labels the preset of the one program with it.
    return getName();
}
void KvPluginInstance::changeProgramName (int, const String&) {}
void KvPluginInstance::getStateInformation (MemoryBlock&) {}
void KvPluginInstance::getCurrentProgramStateInformation (MemoryBlock&) {}
void KvPluginInstance::setStateInformation (const void*, int) {}
void KvPluginInstance::setCurrentProgramStateInformation (const void*, int) {}
} // namespace juce
