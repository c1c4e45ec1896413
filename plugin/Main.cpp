/*
 * Implements the plug-in instance that links the parameter hub to a unit over the shared HID
 * connection. While SHOULD_BE_CONNECTED is set and IS_CONNECTED is not, a timer retries every
 * connectPeriodMs: it builds a bridge and hands it to the connection with the remembered serial.
 * On success the timer stays stopped and the bridge becomes the preset load target. connectToUnit
 * and disconnectFromUnit change that wish, let go of the current bridge and restart the cycle.
 */
#include "plugin/Main.h"

#include "plugin/HidBridge.h"
#include "plugin/HidConnection.h"
#include "plugin/ParamsManager.h"
#include "plugin/ParameterTools.h"

#include <limits>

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
    // The hub is called on a copy, outside the spin lock.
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
    hidManager = &TarnelHidConnection::acquire();
    addCommandListener (tarnelParamsManager);
    startTimer (connectPeriodMs);
    lifetimeGuard.reset();
}

TarnelPluginInstance::~TarnelPluginInstance()
{
    lifetimeGuard.emplace();
    // Released while hidManager is still set, so the connection is told to disconnect the bridge
    // before it goes.
    releaseBridge();
    stopTimer();
    hidManager = nullptr;
    TarnelHidConnection::release();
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
    if (command == nullptr)
        return;
    if (command->id == Ids::kvTarnel::resetPreset)
        resetPreset();
    else if (command->id == Ids::kvTarnel::revertHardwareSettings && hidBridge != nullptr)
        hidBridge->revertHardwareSettings();
}

void TarnelPluginInstance::resetPreset()
{
    auto& model = *tarnelParamsManager;
    model.beginLoadingPreset();
    // Starts at CHANNEL, so lower indices keep their values; begin and end bracket the batch as
    // one preset load.
    for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
        model.applySystemValue (i, static_cast<float> (ParamData::paramInfo[i].defaultValue));
    model.endLoadingPreset();
}

void TarnelPluginInstance::handleAsyncUpdate()
{
    // Zero or below means nothing is pending; an equal value needs no change.
    if (pendingScaleFactor <= 0.0f || pendingScaleFactor == scaleFactor)
        return;
    scaleFactor = pendingScaleFactor;
}

namespace
{
// The integer reading of a remembered serial; a number no int holds matches no unit.
int rememberedSerialOf (const var& value)
{
    const auto number = static_cast<double> (value);
    // The negated range test also rejects NaN and both limits, so any of these becomes int max.
    if (! (number > static_cast<double> (std::numeric_limits<int>::min()) &&
           number < static_cast<double> (std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int> (number);
}
} // namespace

void TarnelPluginInstance::timerCallback()
{
    auto& hub = *tarnelParamsManager;
    // Without the wish to connect, the timer keeps running and each tick returns here.
    if (! static_cast<bool> (hub.getNonAutomatableParamValue (ParamData::SHOULD_BE_CONNECTED)))
        return;

    stopTimer();
    // Already connected or no connection object: try again a period later.
    if (static_cast<bool> (hub.getNonAutomatableParamValue (ParamData::IS_CONNECTED)) || hidManager == nullptr)
    {
        startTimer (connectPeriodMs);
        return;
    }

    auto bridge = std::make_unique<TarnelHidBridge> (*this, hidManager->getSyncClock());
    const int remembered = rememberedSerialOf (hub.getNonAutomatableParamValue (ParamData::CONNECTED_DEV_SN));
    int taken = 0;
    if (hidManager->connect (bridge.get(), remembered, taken))
    {
        // With no remembered serial (0), the serial reported in taken is stored for later
        // connects.
        if (remembered == 0)
            hub.setNonAutomatableParamValue (nullptr, ParamData::CONNECTED_DEV_SN, taken);

        // The bridge of a unit that was lost is held until now.
        releaseBridge();
        hidBridge = std::move (bridge);
        setPresetLoadTarget (hidBridge.get());
        // Attached: the timer stays stopped (releasing the old bridge restarted it).
        stopTimer();
        return;
    }

    if (remembered == 0 && hidManager->hasIdleUnit())
        sendCommand (std::make_unique<KvCommand> (Ids::kvTarnel::showDeviceSelector));
    startTimer (connectPeriodMs);
}

void TarnelPluginInstance::restartConnectTimer()
{
    startTimer (connectPeriodMs);
}

void TarnelPluginInstance::releaseBridge()
{
    if (hidBridge == nullptr)
        return;

    if (hidManager != nullptr)
        hidManager->disconnect (hidBridge.get());
    // The load target is cleared only while it still points at this bridge, before the bridge is
    // destroyed.
    if (getPresetLoadTarget() == hidBridge.get())
        setPresetLoadTarget (nullptr);
    hidBridge.reset();
}

void TarnelPluginInstance::releaseUnit()
{
    if (hidBridge == nullptr)
        return;

    releaseBridge();
    // The bridge's own hand-over arrives a turn later; a tick run right now must already see the
    // instance detached.
    tarnelParamsManager->setNonAutomatableParamValue (nullptr, ParamData::IS_CONNECTED, false);
}

void TarnelPluginInstance::connectToUnit (int serial)
{
    auto& hub = *tarnelParamsManager;
    // The wish and serial are stored first so the timerCallback at the end uses this serial.
    hub.setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, true);
    hub.setNonAutomatableParamValue (nullptr, ParamData::CONNECTED_DEV_SN, serial);

    // Also a unit claimed but not open yet is let go: the user chose another one.
    if (hidBridge != nullptr)
    {
        releaseUnit();
        startTimer (connectPeriodMs);
    }
    // Tries at once instead of waiting a period; on failure timerCallback restarts the timer
    // itself.
    timerCallback();
}

void TarnelPluginInstance::disconnectFromUnit()
{
    // The wish is cleared before the release, so no later tick tries to reconnect.
    tarnelParamsManager->setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, false);
    releaseUnit();
    startTimer (connectPeriodMs);
}

AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnelPluginInstance();
}
