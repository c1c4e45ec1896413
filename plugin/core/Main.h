#pragma once

#include "kv_core/CommandManager.h"
#include "kv_core/KvMessageThreadGuard.h"
#include "kv_core/KvPluginInstance.h"
#include "plugin/core/StateFormat.h"

#include <optional>
#include <vector>

class TarnelParamsManager;
class TarnelHidBridge;
class TarnelAudioProcessorEditor;
class TarnelHidManager;

namespace juce
{
// Sets one non-automatable value through the hub on the message thread; setValueAsync may be
// called from any thread, and calls before the delivery collapse into one of the last value.
class AsyncNaParam : private AsyncUpdater
{
public:
    AsyncNaParam (KvParamsManager& hub, int index);
    ~AsyncNaParam() override;

    void setValueAsync (const var& newValue);

private:
    void handleAsyncUpdate() override;

    KvParamsManager& paramsManager;
    const int index;
    var value;
    SpinLock valueLock;
};
} // namespace juce

namespace GuiEnums
{
enum ViewType : int
{
    basicControls = 1,
    basicControlsWithSidechain = 2,
    extendedControls = 3,
    extendedControlsWithSidechain = 4
};
}

// What a restore of many values needs of the link to an attached unit: between the two calls the
// link ignores the unit and afterwards sends it the changed values in one push.
class TarnelPresetLoadTarget
{
public:
    virtual ~TarnelPresetLoadTarget() = default;
    virtual void beginLoadingPreset() = 0;
    virtual void endLoadingPreset() = 0;
};

namespace detail
{
// Holds the message thread off while a host thread builds or destroys an instance. As the first
// base it is built before and destroyed after everything else, so it covers the whole
// construction (released at the end of the constructor) and, engaged again by the destructor,
// the whole destruction down to the host parameters.
struct LifetimeGuard
{
    std::optional<juce::KvMessageThreadGuard> lifetimeGuard { std::in_place };
};
} // namespace detail

// One insert of the plug-in: owns the parameter model and everything else that belongs to it.
// Audio passes through untouched.
class TarnelPluginInstance : private detail::LifetimeGuard,
                             public juce::KvPluginInstance,
                             private juce::AsyncUpdater,
                             private juce::Timer,
                             public juce::CommandManager
{
public:
    TarnelPluginInstance();
    ~TarnelPluginInstance() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // The saved state, as hosts keep it with a project and preset files hold it. Hosts call these
    // from threads of their own; the message thread is held off meanwhile.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    // Preset files, as "Save hidden preset" and "Load hidden preset" write and read them once the
    // user has chosen a file. A save writes the chosen file with its extension replaced by
    // ".kvrp". Failures change nothing and are told only by the result.
    bool savePresetFile (const juce::File& chosen);
    bool loadPresetFile (const juce::File& file);

    // Commands that no listener of the bus consumed.
    void commandFallback (std::unique_ptr<juce::KvCommand> command) override;

    // Sets indices 1..61 to their defaults; "SNAPSHOT" keeps its value.
    void resetPreset();

    // The link to the attached unit as restores see it; null while no unit is attached.
    TarnelPresetLoadTarget* getPresetLoadTarget() const noexcept { return presetLoadTarget; }
    void setPresetLoadTarget (TarnelPresetLoadTarget* target) noexcept { presetLoadTarget = target; }

    TarnelParamsManager& getTarnelParamsManager() const noexcept { return *tarnelParamsManager; }

    // The connect tick, every second while detached: attaches the instance to the unit it
    // remembers, or to the only free unit, while it should be connected.
    static constexpr int connectPeriodMs = 1000;
    void timerCallback() override;
    // Any thread: the connect timer runs again (the bridge, when its unit is lost).
    void restartConnectTimer();

    // The device selector's operations: "CONNECT" remembers the unit and attaches it at once,
    // releasing the unit driven so far; "DISCONNECT" releases the unit and stays detached.
    void connectToUnit (int serial);
    void disconnectFromUnit();

    // The registry of units (null only if the process has none) and the attached unit's bridge.
    TarnelHidManager* hidManager = nullptr;
    std::unique_ptr<TarnelHidBridge> hidBridge;

    // Message thread. Open windows that collect the meters on the frames of their display: while
    // any does, the bridge posts no messages of its own for them.
    void startPacingMeters();
    void stopPacingMeters();
    void collectMeters();

    // The layout and scale every open editor of this insert shows; the main menu changes them
    // for all editors at once. Message thread only, like the editors themselves.
    int viewType = GuiEnums::extendedControlsWithSidechain;
    float scaleFactor = 0.75f;
    float pendingScaleFactor = 0.0f; // from a legacy state; applied by the asynchronous update

    // The open editors, oldest first; the host owns them and each leaves the list when it closes.
    const std::vector<TarnelAudioProcessorEditor*>& getEditors() const noexcept { return editors; }
    void editorClosing (TarnelAudioProcessorEditor* editor);
    // Store a new view type or scale and apply it to every open editor; the same value again
    // changes nothing.
    void setViewTypeForAllEditors (int newViewType);
    void setScaleFactorForAllEditors (float newScaleFactor);

    juce::AsyncNaParam asyncNaParam;

private:
    static BusesProperties stereoBuses();
    void handleAsyncUpdate() override;
    // Brings every open editor to the instance's view type.
    void applyViewTypeToEditors();
    void applyLegacyChunk (const TarnelStateFormat::LegacyChunk& chunk);
    void launchPresetDialog (bool saving);
    void savePresetAfterAsking (const juce::File& chosen);
    // Releases the attached unit, if any, and destroys the bridge.
    void releaseBridge();
    // As above when the instance itself lets go of its unit: "IS CONNECTED" turns false at once.
    void releaseUnit();

    TarnelParamsManager* tarnelParamsManager;
    std::vector<TarnelAudioProcessorEditor*> editors;
    int meterPacers = 0;
    TarnelPresetLoadTarget* presetLoadTarget = nullptr;

    // The running preset dialog, and the question asked before a file is replaced; destroying
    // either means its answer never arrives.
    std::unique_ptr<juce::FileChooser> presetChooser;
    std::unique_ptr<juce::AlertWindow> overwriteQuestion;
};
