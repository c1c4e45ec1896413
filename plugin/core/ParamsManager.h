#pragma once

#include "kv_core/CommandManager.h"
#include "kv_core/KvParamsManager.h"
#include "plugin/core/ParameterLinker.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/UndoManager.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The product's parameter hub: builds the 62 host parameters and the 31 non-automatable values of
// the parameter table, snaps every value to its step and drops values that do not change, records
// every change into the current snapshot and recalls a snapshot when "SNAPSHOT" changes. It owns
// the undo history, the clipboard and the channel linkers, and carries out "copy", "paste",
// "undo" and "redo" from the instance's command bus. Message thread only.
class TarnelParamsManager : public juce::KvParamsManager, public juce::CommandListener, private juce::AsyncUpdater
{
public:
    using Values = std::array<float, ParamData::numParams>;

    explicit TarnelParamsManager (juce::KvPluginInstance* owner);
    ~TarnelParamsManager() override;

    void setParamValue (AutomatableParamListener* source, int index, float value) override;
    // "IS CONNECTED" turning false first returns the 18 meter values to what a new instance reads:
    // the meters are the unit's, and whoever hears that the unit is gone finds them at rest.
    void setNonAutomatableParamValue (NonAutomatableParamListener* source, int index, juce::var value) override;
    bool commandListenerCallback (juce::KvCommand* command) override;

    // The value the hub would store for this index: snapped to the index's step and range.
    float snapValue (int index, float value) const;

    // Writes one value the way every system action does: a one-step gesture with no source.
    void applySystemValue (int index, float value);

    // Frame a restore of many values so an attached unit receives the result in one push; without
    // a unit they do nothing.
    void beginLoadingPreset();
    void endLoadingPreset();

    // Restores a saved state's tree: "TARNEL_1_0_0", or "TARNEL_ALPHA" of the earliest releases.
    // A tree of any other type changes nothing.
    void setStateInformation (const juce::ValueTree& tree);

    // The snapshot table, for the saved state; out-of-range arguments read 0 and write nothing.
    float getSnapshotValue (int snapshot, int index) const;
    void setSnapshotValue (int snapshot, int index, float value);
    int getCurrentSnapshot() const noexcept { return currentSnapshot; }

    // The snapshot number a "SNAPSHOT" value stands for: its integer part when it is a finite
    // number that truncates into 0..31, nothing otherwise.
    static std::optional<int> toSnapshotNumber (float value) noexcept;

    TarnelUndoManager& getUndoManager() noexcept { return undoManager; }
    const TarnelUndoManager& getUndoManager() const noexcept { return undoManager; }
    int getNumLinkers() const noexcept { return static_cast<int> (linkers.size()); }
    StereoParameterLinker& getLinker (int pair) const { return *linkers.at (static_cast<size_t> (pair)); }
    bool isClipboardFilled() const noexcept { return clipboardFilled; }

private:
    void handleAsyncUpdate() override;
    void record (int index);
    void copy();
    void paste();

    TarnelUndoManager undoManager;
    Values clipboard {};
    std::array<Values, ParamData::numSnapshots> snapshots {};
    bool clipboardFilled = false;
    int currentSnapshot = 0;
    std::vector<std::unique_ptr<StereoParameterLinker>> linkers;
};
