#include "plugin/core/UndoManager.h"

using namespace juce;

TarnelUndoManager::TarnelUndoManager (KvParamsManager& hub)
    : paramsManager (hub),
      clock ([] { return Time::getMillisecondCounter(); }),
      states (1)
{
    states.front().fill (0.0f);
    lastGestureTime = static_cast<int64> (clock());
}

TarnelUndoManager::~TarnelUndoManager() = default;

void TarnelUndoManager::setClock (Clock newClock)
{
    clock = std::move (newClock);
    lastGestureTime = static_cast<int64> (clock());
}

void TarnelUndoManager::setInitialValue (int index, float value)
{
    if (ParamData::isValidIndex (index))
        states[static_cast<size_t> (currentState)][static_cast<size_t> (index)] = value;
}

void TarnelUndoManager::paramValueChanged (int index, float value)
{
    // Every change joins the current state, also those without a gesture (host automation) and
    // those the history applies itself.
    if (ParamData::isValidIndex (index))
        states[static_cast<size_t> (currentState)][static_cast<size_t> (index)] = value;
}

void TarnelUndoManager::paramGestureChanged (int, bool starting)
{
    if (applyingHistory)
        return;

    const auto now = static_cast<int64> (clock());
    if (openGestures == 0 && now - lastGestureTime > mergeIntervalMs)
        openStep();

    lastGestureTime = now;
    openGestures += starting ? 1 : -1;
    publishAvailability();
}

void TarnelUndoManager::openStep()
{
    states.erase (states.begin() + currentState + 1, states.end());
    // The state before keeps the values as they were when the gesture began; the copy goes on
    // mirroring the live values.
    states.push_back (states.back());
    ++currentState;

    if (getNumStates() > maxStates)
    {
        states.erase (states.begin());
        --currentState;
    }
}

void TarnelUndoManager::undo()
{
    if (! canUndo())
        return;
    --currentState;
    applyCurrentState();
}

void TarnelUndoManager::redo()
{
    if (! canRedo())
        return;
    ++currentState;
    applyCurrentState();
}

void TarnelUndoManager::applyCurrentState()
{
    applyingHistory = true;

    // Copied: the mirror writes the applied values back into the state while it is applied.
    const State target = states[static_cast<size_t> (currentState)];
    for (int i = 0; i < ParamData::numParams; ++i)
    {
        const float value = target[static_cast<size_t> (i)];
        if (value == paramsManager.getParamValue (i))
            continue;

        paramsManager.beginParamGesture (nullptr, i);
        paramsManager.setParamValue (nullptr, i, value);
        paramsManager.endParamGesture (nullptr, i);
    }

    applyingHistory = false;
    paramsManager.resyncHostParameters();
    publishAvailability();
}

void TarnelUndoManager::publishAvailability()
{
    paramsManager.setNonAutomatableParamValue (nullptr, ParamData::CAN_UNDO, canUndo());
    paramsManager.setNonAutomatableParamValue (nullptr, ParamData::CAN_REDO, canRedo());
}
