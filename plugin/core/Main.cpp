/*
 * The plug-in instance: it builds the parameter hub, keeps every open editor on one shared view
 * type and scale, and runs a connect tick that attaches a bridge to a hardware unit through the
 * HID registry. Host state goes through getStateInformation and setStateInformation; restore tries
 * the legacy chunk first, then the tree format, and preset files reuse both paths. Commands that
 * no listener consumed arrive in commandFallback, which opens the preset dialogs, resets, or
 * reverts the unit. The constructor acquires the registry and starts the tick, and the destructor
 * releases the bridge before it stops the timer and gives the registry back.
 */
#include "plugin/core/Main.h"

#include "kv_core/KvDawParameter.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/core/PresetFiles.h"
#include "plugin/editor/PluginEditor.h"
#include "plugin/link/HidBridge.h"
#include "plugin/link/HidConnection.h"
#include "plugin/standalone/JackMessages.h"

#include <algorithm>
#include <limits>

using namespace juce;

namespace juce
{
AsyncNaParam::AsyncNaParam (KvParamsManager& hub, int indexToUse)
    : paramsManager (hub),
      index (indexToUse)
{
}

AsyncNaParam::~AsyncNaParam()
{
    // Drops a delivery still pending, so handleAsyncUpdate never runs after the hub reference may
    // be gone.
    cancelPendingUpdate();
}

void AsyncNaParam::setValueAsync (const var& newValue)
{
    {
        // The lock guards value against the read in handleAsyncUpdate on the message thread; a
        // second call before delivery simply overwrites the first.
        const SpinLock::ScopedLockType sl (valueLock);
        value = newValue;
    }
    triggerAsyncUpdate();
}

void AsyncNaParam::handleAsyncUpdate()
{
    // Copied under the lock and written outside it, so the hub call and whatever it notifies never
    // run while the spin lock is held.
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
    // Always a TarnelParamsManager; the constructor's static_cast of paramsManager depends on
    // that.
    return std::make_unique<TarnelParamsManager> (owner);
}
} // namespace

AudioProcessor::BusesProperties TarnelPluginInstance::stereoBuses()
{
    return BusesProperties().withInput ("Input", AudioChannelSet::stereo(), true).withOutput ("Output", AudioChannelSet::stereo(), true);
}

// The hub is handed to the base first, so asyncNaParam and tarnelParamsManager, initialised after
// it, already find paramsManager set.
TarnelPluginInstance::TarnelPluginInstance()
    : KvPluginInstance (makeParamsManager (this), stereoBuses()),
      asyncNaParam (*paramsManager, ParamData::IS_CONNECTED),
      tarnelParamsManager (static_cast<TarnelParamsManager*> (paramsManager.get()))
{
    // Paired with TarnelHidConnection::release in the destructor.
    hidManager = &TarnelHidConnection::acquire();
    addCommandListener (tarnelParamsManager);
    startTimer (connectPeriodMs);
    // The last step of construction: from here on the message thread may run again.
    lifetimeGuard.reset();
}

TarnelPluginInstance::~TarnelPluginInstance()
{
    // Engaged first, so the whole teardown runs with the message thread held off.
    lifetimeGuard.emplace();
    // Before stopTimer, since releasing a bridge can start the timer again.
    releaseBridge();
    stopTimer();
    // Cleared before the registry is released, so no later path reaches it.
    hidManager = nullptr;
    TarnelHidConnection::release();
    removeCommandListener (tarnelParamsManager);
    cancelPendingUpdate();
}

AudioProcessorEditor* TarnelPluginInstance::createEditor()
{
    // Added to the list before its scale and view are set, so it already counts as open while they
    // apply.
    auto* editor = new TarnelAudioProcessorEditor (*this, *tarnelParamsManager);
    editors.push_back (editor);
    if (editor->getWindowScale() != scaleFactor)
        editor->setWindowScale (scaleFactor);
    editor->setViewType (viewType);
    updateHostDisplay();
    return editor;
}

void TarnelPluginInstance::editorClosing (TarnelAudioProcessorEditor* editor)
{
    // Erase-remove: an editor not in the list leaves it unchanged, and any duplicate entries all
    // go.
    editors.erase (std::remove (editors.begin(), editors.end(), editor), editors.end());
}

void TarnelPluginInstance::setViewTypeForAllEditors (int newViewType)
{
    if (newViewType == viewType)
        return;
    viewType = newViewType;
    applyViewTypeToEditors();
}

void TarnelPluginInstance::setScaleFactorForAllEditors (float newScaleFactor)
{
    if (newScaleFactor == scaleFactor)
        return;
    scaleFactor = newScaleFactor;
    // A copy: an editor may be closed by whatever its resize sets off.
    for (auto* editor : std::vector<TarnelAudioProcessorEditor*> (editors))
        if (editor->getWindowScale() != scaleFactor)
            editor->setWindowScale (scaleFactor);
}

void TarnelPluginInstance::applyViewTypeToEditors()
{
    // A copy for the same reason as in setScaleFactorForAllEditors.
    for (auto* editor : std::vector<TarnelAudioProcessorEditor*> (editors))
        if (editor->getViewType() != viewType)
            editor->setViewType (viewType);
}

bool TarnelPluginInstance::hasEditor() const
{
    return true;
}

void TarnelPluginInstance::commandFallback (std::unique_ptr<KvCommand> command)
{
    if (command == nullptr)
        return;

    // The preset commands are identifiers made from their text by the sender and here.
    static const Identifier savePresetCommand ("Save hidden preset");
    static const Identifier loadPresetCommand ("Load hidden preset");
    const auto& id = command->id;

    // Any other id is dropped; a revert with no attached unit does nothing.
    if (id == savePresetCommand || id == loadPresetCommand)
        launchPresetDialog (id == savePresetCommand);
    else if (id == Ids::kvTarnel::resetPreset)
        resetPreset();
    else if (id == Ids::kvTarnel::revertHardwareSettings && hidBridge != nullptr)
        hidBridge->revertHardwareSettings();
}

void TarnelPluginInstance::resetPreset()
{
    auto& model = *tarnelParamsManager;
    // Brackets the writes so they reach the model as one preset load; resync runs before the
    // bracket closes.
    model.beginLoadingPreset();
    for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
        model.applySystemValue (i, static_cast<float> (ParamData::paramInfo[i].defaultValue));
    model.resyncHostParameters();
    model.endLoadingPreset();
}

void TarnelPluginInstance::handleAsyncUpdate()
{
    // A state restored on a host thread leaves its view type for this turn of the message loop.
    applyViewTypeToEditors();
    // Zero means no scale is pending, so a view-type-only update stops here.
    if (pendingScaleFactor <= 0.0f || pendingScaleFactor == scaleFactor)
        return;
    setScaleFactorForAllEditors (pendingScaleFactor);
}

namespace
{
// The integer reading of a remembered serial; a number no int holds matches no unit.
int rememberedSerialOf (const var& value)
{
    // NaN fails both comparisons and so does a value at either bound; for example 3e10 and INT_MIN
    // both give INT_MAX, which matches no unit.
    const auto number = static_cast<double> (value);
    if (! (number > static_cast<double> (std::numeric_limits<int>::min()) &&
           number < static_cast<double> (std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int> (number);
}
} // namespace

void TarnelPluginInstance::timerCallback()
{
    auto& hub = *tarnelParamsManager;
    // Not wanted: the timer keeps running, and each tick returns here until connection is wanted.
    if (! static_cast<bool> (hub.getNonAutomatableParamValue (ParamData::SHOULD_BE_CONNECTED)))
        return;

    // Stopped for the attempt; every path that stays detached starts it again, and only a
    // successful attach leaves it stopped.
    stopTimer();
    // Already attached, or no registry: just tick again later.
    if (static_cast<bool> (hub.getNonAutomatableParamValue (ParamData::IS_CONNECTED)) || hidManager == nullptr)
    {
        startTimer (connectPeriodMs);
        return;
    }

    // Made before connect; on failure the unique_ptr destroys it at the end of the tick.
    auto bridge = std::make_unique<TarnelHidBridge> (*this, hidManager->getSyncClock());
    const int remembered = rememberedSerialOf (hub.getNonAutomatableParamValue (ParamData::CONNECTED_DEV_SN));
    int taken = 0;
    // remembered 0 lets the registry pick a unit; its serial comes back in taken and is stored
    // below, so later ticks ask for that same unit.
    if (hidManager->connect (bridge.get(), remembered, taken))
    {
        if (remembered == 0)
            hub.setNonAutomatableParamValue (nullptr, ParamData::CONNECTED_DEV_SN, taken);

        // The bridge of a unit that was lost is held until now.
        releaseBridge();
        hidBridge = std::move (bridge);
        // Meters are paced from the start if a window was already pacing them.
        hidBridge->setMetersPaced (meterPacers > 0);
        setPresetLoadTarget (hidBridge.get());
        // Attached: the timer stays stopped (releasing the old bridge restarted it).
        stopTimer();
        return;
    }

    // Nothing remembered and no attach, yet a unit is idle: the device selector is shown so the
    // user can choose.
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

    // The unit is disconnected, then the restore target is cleared only if it points at this
    // bridge, and only then is the bridge destroyed.
    if (hidManager != nullptr)
        hidManager->disconnect (hidBridge.get());
    if (getPresetLoadTarget() == hidBridge.get())
        setPresetLoadTarget (nullptr);
    hidBridge.reset();
}

void TarnelPluginInstance::startPacingMeters()
{
    // Counted: with two windows, 0 to 1 turns pacing on and 1 to 2 does nothing; only the last
    // stop turns it off.
    if (++meterPacers == 1 && hidBridge != nullptr)
        hidBridge->setMetersPaced (true);
}

void TarnelPluginInstance::stopPacingMeters()
{
    jassert (meterPacers > 0);
    if (--meterPacers == 0 && hidBridge != nullptr)
    {
        hidBridge->setMetersPaced (false);
        // What waited for the window's next display frame is not left waiting.
        hidBridge->collectMeters();
    }
}

void TarnelPluginInstance::collectMeters()
{
    if (hidBridge != nullptr)
        hidBridge->collectMeters();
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
    // Both are written before the release and the tick below, so that tick attaches the newly
    // chosen serial.
    hub.setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, true);
    hub.setNonAutomatableParamValue (nullptr, ParamData::CONNECTED_DEV_SN, serial);

    // Also a unit claimed but not open yet is let go: the user chose another one.
    if (hidBridge != nullptr)
    {
        releaseUnit();
        startTimer (connectPeriodMs);
    }
    // Attempts the attach at once instead of a period later; a failed attempt leaves the timer
    // running.
    timerCallback();
}

void TarnelPluginInstance::disconnectFromUnit()
{
    // With this false, each tick returns early without connecting, though the timer keeps running.
    tarnelParamsManager->setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, false);
    releaseUnit();
    startTimer (connectPeriodMs);
}

void TarnelPluginInstance::getStateInformation (MemoryBlock& destData)
{
    const KvMessageThreadGuard guard;
    // A host that writes a parameter and saves at once expects the write in the state.
    for (auto* parameter : getParameters())
        if (auto* daw = dynamic_cast<KvDawParameter*> (parameter))
            daw->applyPendingHostWrite();
    TarnelStateFormat::write (*tarnelParamsManager, destData);
}

void TarnelPluginInstance::getCurrentProgramStateInformation (MemoryBlock& destData)
{
    getStateInformation (destData);
}

void TarnelPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    const KvMessageThreadGuard guard;
    // Null, empty and oversized blocks are rejected before any parsing, leaving the state
    // unchanged.
    if (data == nullptr || sizeInBytes <= 0 || static_cast<size_t> (sizeInBytes) > TarnelStateFormat::maxStateBytes)
        return;

    // The oldest form first: its wrapper is recognised by its header and a parsable document.
    const auto numBytes = static_cast<size_t> (sizeInBytes);
    if (const auto chunk = TarnelStateFormat::readLegacyChunk (data, numBytes))
    {
        applyLegacyChunk (*chunk);
        return;
    }

    // An invalid tree is ignored; nothing changes.
    if (const auto tree = TarnelStateFormat::readTree (data, numBytes); tree.isValid())
        tarnelParamsManager->setStateInformation (tree);
}

void TarnelPluginInstance::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

void TarnelPluginInstance::applyLegacyChunk (const TarnelStateFormat::LegacyChunk& chunk)
{
    if (chunk.scaleFactor.has_value())
    {
        // The scale always waits for the asynchronous update, even on the message thread.
        pendingScaleFactor = *chunk.scaleFactor;
        triggerAsyncUpdate();
    }
    if (chunk.viewType.has_value() && *chunk.viewType != viewType)
    {
        viewType = *chunk.viewType;
        // Editors are touched on the message thread only; from a host thread the view type
        // reaches them with the asynchronous update.
        if (MessageManager::existsAndIsCurrentThread())
            applyViewTypeToEditors();
        else
            triggerAsyncUpdate();
    }

    // The values are applied after the view settings are taken.
    TarnelStateFormat::applyLegacyValues (*tarnelParamsManager, chunk);
}

bool TarnelPluginInstance::savePresetFile (const File& chosen)
{
    // An empty File, as a cancelled chooser returns, writes nothing.
    if (chosen == File())
        return false;

    MemoryBlock state;
    getStateInformation (state);
    // The state goes to the file targetFor names, which may differ from the chosen one.
    return TarnelPresetFiles::save (TarnelPresetFiles::targetFor (chosen), state);
}

bool TarnelPluginInstance::loadPresetFile (const File& file)
{
    const auto bytes = TarnelPresetFiles::load (file);
    if (! bytes.has_value())
        return false;

    setStateInformation (bytes->getData(), static_cast<int> (bytes->getSize()));
    return true;
}

void TarnelPluginInstance::launchPresetDialog (bool saving)
{
    // A new dialog replaces a running one, whose answer then never arrives.
    overwriteQuestion.reset();
    // Kept in a member so the dialog outlives this call; a new assignment destroys the old
    // chooser.
    presetChooser = std::make_unique<FileChooser> (saving ? "Save preset..." : "Load preset...",
                                                   File::getSpecialLocation (File::userDesktopDirectory),
                                                   TarnelPresetFiles::pattern,
                                                   true,
                                                   false,
                                                   nullptr);

    // The save dialog does not ask about overwriting: it would ask about the name as typed, not
    // about the ".kvrp" file that is really written. That question comes afterwards.
    const int flags = saving ? FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles
                             : FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles;
    presetChooser->launchAsync (flags,
                                [this, saving] (const FileChooser& chooser)
                                {
                                    const auto chosen = chooser.getResult();
                                    // A cancelled dialog yields an empty File and does nothing.
                                    if (chosen == File())
                                        return;
                                    if (saving)
                                        savePresetAfterAsking (chosen);
                                    else
                                        loadPresetFile (chosen);
                                });
}

void TarnelPluginInstance::savePresetAfterAsking (const File& chosen)
{
    const auto target = TarnelPresetFiles::targetFor (chosen);
    // No existing file to replace: saved at once, without a question.
    if (! TarnelPresetFiles::wouldReplace (target))
    {
        savePresetFile (target);
        return;
    }

    overwriteQuestion = std::make_unique<AlertWindow> ("Save preset...",
                                                       "\"" + target.getFileName() + "\" already exists. Do you want to replace it?",
                                                       MessageBoxIconType::WarningIcon);
    // Return answers 1 (replace) and Escape answers 0 (cancel); only 1 saves.
    overwriteQuestion->addButton ("Replace", 1, KeyPress (KeyPress::returnKey));
    overwriteQuestion->addButton ("Cancel", 0, KeyPress (KeyPress::escapeKey));

    // The answer arrives on a later turn; a question already destroyed (a new dialog, or the
    // instance gone) answers nothing.
    Component::SafePointer<AlertWindow> question (overwriteQuestion.get());
    overwriteQuestion->enterModalState (true,
                                        ModalCallbackFunction::create (
                                            [this, question, target] (int result)
                                            {
                                                // The SafePointer turns null once overwriteQuestion
                                                // is reset or destroyed, so a late answer writes
                                                // nothing.
                                                if (question != nullptr && result == 1)
                                                    savePresetFile (target);
                                            }),
                                        false);
}

AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Only the standalone wrapper quietens the JACK client messages.
    if (PluginHostType::getPluginLoadedAs() == AudioProcessor::wrapperType_Standalone)
        quietenJackClientMessages();
    return new TarnelPluginInstance();
}
