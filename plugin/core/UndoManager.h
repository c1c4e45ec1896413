#pragma once

#include "kv_core/KvParamsManager.h"
#include "plugin/core/ParameterTools.h"

#include <array>
#include <functional>
#include <vector>

// The undo history of an insert, kept as whole states of all automatable values. It mirrors every
// change into the current state and opens a new step when a gesture begins after a pause, so one
// drag, one click or a few quick actions in a row become one step. "CAN UNDO" and "CAN REDO"
// follow it. Message thread only.
class TarnelUndoManager : public juce::KvParamsManager::AutomatableParamListener
{
public:
    using State = std::array<float, ParamData::numParams>;
    // Milliseconds of a free-running unsigned 32-bit counter; injectable so tests need not sleep.
    using Clock = std::function<juce::uint32()>;

    static constexpr int mergeIntervalMs = 500;
    static constexpr int maxStates = 33;

    explicit TarnelUndoManager (juce::KvParamsManager& paramsManager);
    ~TarnelUndoManager() override;

    TarnelUndoManager (const TarnelUndoManager&) = delete;
    TarnelUndoManager& operator= (const TarnelUndoManager&) = delete;

    using juce::KvParamsManager::AutomatableParamListener::paramGestureChanged;
    using juce::KvParamsManager::AutomatableParamListener::paramValueChanged;
    void paramValueChanged (int index, float value) override;
    void paramGestureChanged (int index, bool starting) override;

    // Both apply the chosen state to the hub; with nothing to undo or redo they do nothing.
    void undo();
    void redo();

    // Used while the owner fills the first state with the defaults.
    void setInitialValue (int index, float value);

    // Replaces the counter; the time of the last gesture event is read again from the new one.
    void setClock (Clock newClock);

    bool canUndo() const noexcept { return currentState > 0; }
    bool canRedo() const noexcept { return currentState + 1 < getNumStates(); }
    int getNumStates() const noexcept { return static_cast<int> (states.size()); }
    int getCurrentStateIndex() const noexcept { return currentState; }
    const State& getState (int stateIndex) const { return states.at (static_cast<size_t> (stateIndex)); }

private:
    void openStep();
    void applyCurrentState();
    void publishAvailability();

    juce::KvParamsManager& paramsManager;
    Clock clock;
    int openGestures = 0;
    bool applyingHistory = false;
    int currentState = 0;
    juce::int64 lastGestureTime = 0;
    std::vector<State> states;
};
