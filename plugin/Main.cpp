#include "plugin/Main.h"

#include "plugin/ParamsManager.h"
#include "plugin/ParameterTools.h"

using namespace juce;

namespace juce
{
AsyncNaParam::AsyncNaParam (KvParamsManager& hub, int indexToUse) : paramsManager (hub), index (indexToUse) {}

AsyncNaParam::~AsyncNaParam()
{
    cancelPendingUpdate();
}

void AsyncNaParam::setValueAsync (const var& newValue)
{
    {
        const SpinLock::ScopedLockType sl (valueLock);
        value = newValue;
    }
    triggerAsyncUpdate();
}

void AsyncNaParam::handleAsyncUpdate()
{
    var copy;
    {
        const SpinLock::ScopedLockType sl (valueLock);
        copy = value;
    }
    paramsManager.setNonAutomatableParamValue (nullptr, index, copy);
}
} // namespace juce

namespace
{
std::unique_ptr<KvParamsManager> makeParamsManager (TarnelPluginInstance* owner)
{
    return std::make_unique<TarnelParamsManager> (owner);
}
} // namespace

AudioProcessor::BusesProperties TarnelPluginInstance::stereoBuses()
{
    return BusesProperties()
        .withInput ("Input", AudioChannelSet::stereo(), true)
        .withOutput ("Output", AudioChannelSet::stereo(), true);
}

TarnelPluginInstance::TarnelPluginInstance()
    : KvPluginInstance (makeParamsManager (this), stereoBuses()),
      asyncNaParam (*paramsManager, ParamData::IS_CONNECTED),
      tarnelParamsManager (static_cast<TarnelParamsManager*> (paramsManager.get()))
{
    addCommandListener (tarnelParamsManager);
    lifetimeGuard.reset();
}

TarnelPluginInstance::~TarnelPluginInstance()
{
    lifetimeGuard.emplace();
    removeCommandListener (tarnelParamsManager);
    cancelPendingUpdate();
}

AudioProcessorEditor* TarnelPluginInstance::createEditor()
{
    // A plain editor listing the host parameters until the product's own editor exists.
    return new GenericAudioProcessorEditor (*this);
}

bool TarnelPluginInstance::hasEditor() const
{
    return true;
}

void TarnelPluginInstance::commandFallback (std::unique_ptr<KvCommand> command)
{
    if (command != nullptr && command->id == Ids::kvTarnel::resetPreset)
        resetPreset();
}

void TarnelPluginInstance::resetPreset()
{
    auto& model = *tarnelParamsManager;
    model.beginLoadingPreset();
    for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
        model.applySystemValue (i, static_cast<float> (ParamData::paramInfo[i].defaultValue));
    model.endLoadingPreset();
}

void TarnelPluginInstance::handleAsyncUpdate()
{
    if (pendingScaleFactor <= 0.0f || pendingScaleFactor == scaleFactor)
        return;
    scaleFactor = pendingScaleFactor;
}

AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnelPluginInstance();
}
