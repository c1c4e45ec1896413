/*
 * Builds the hub from the parameter table and filters each write before it is stored. An
 * automatable write is snapped, dropped when invalid or unchanged, stored and announced, then
 * recorded into the current snapshot. A write to "SNAPSHOT" instead stamps the new number into
 * every snapshot and posts a recall, which replays that snapshot's values as sourceless system
 * writes inside one preset-load frame. Copy, paste, undo and redo arrive as commands; paste and
 * recall both go through applySystemValue, so they are snapped, recorded and left unrepeated by
 * the linkers like any system write.
 */
#include "plugin/core/ParamsManager.h"

#include "kv_core/KvDawParameter.h"
#include "plugin/core/Main.h"
#include "plugin/core/StateFormat.h"

using namespace juce;

namespace
{
// Chooses the host parameter class by kind. On/off becomes a bool that defaults on above 0.5.
// Choice collects its texts and uses the default as a choice index. Floating leaves the switch and
// becomes a ranged parameter; THRESHOLD, for example, gets -35..5 in steps of 0.1 with a default
// of -5.
std::unique_ptr<KvDawParameter> makeHostParameter (KvParamsManager& hub, int index)
{
    const auto& info = ParamData::paramInfo[index];
    const String name (ParamData::paramName[index]);
    const auto category = AudioProcessorParameter::genericParameter;

    switch (info.kind)
    {
        case ParamData::Kind::onOff:
            return std::make_unique<KvDawParameterBool> (hub, index, name, info.defaultValue > 0.5, String(), category);

        case ParamData::Kind::choice:
        {
            StringArray choices;
            // numChoices counts texts up to the first null, so HPF FREQ yields its 5 texts and the
            // rest of the 32-slot array is ignored.
            for (int c = 0; c < ParamData::numChoices (index); ++c)
                choices.add (info.choices[static_cast<size_t> (c)]);
            return std::make_unique<KvDawParameterChoice> (hub,
                                                           index,
                                                           name,
                                                           choices,
                                                           static_cast<int> (info.defaultValue),
                                                           String(),
                                                           category);
        }

        case ParamData::Kind::floating: break;
    }

    return std::make_unique<KvDawParameter> (hub,
                                             index,
                                             name,
                                             NormalisableRange<float> (info.minimum, info.maximum, info.step),
                                             static_cast<float> (info.defaultValue),
                                             String(),
                                             category);
}

// Turns the table's double into the var type the index expects. SHOULD BE CONNECTED's 1.0 becomes
// true, a meter's -100.0 stays a double, and an integer's value is truncated.
var initialNaValue (int index)
{
    const auto& info = ParamData::naParamInfo[index];
    switch (info.type)
    {
        case ParamData::NaType::boolean: return var (info.initialValue > 0.5);
        case ParamData::NaType::integer: return var (static_cast<int> (info.initialValue));
        case ParamData::NaType::real: break;
    }
    return var (info.initialValue);
}

size_t at (int index)
{
    return static_cast<size_t> (index);
}
} // namespace

// Host parameters are added in index order, every snapshot starts at the table defaults, and the
// undo manager gets each default and listens to each index. The linkers are built only after all
// 62 values and 31 non-automatable values exist.
TarnelParamsManager::TarnelParamsManager (KvPluginInstance* ownerToUse)
    : KvParamsManager (ownerToUse),
      undoManager (*this)
{
    for (int i = 0; i < ParamData::numParams; ++i)
    {
        addHostParameter (makeHostParameter (*this, i));

        const auto defaultValue = static_cast<float> (ParamData::paramInfo[i].defaultValue);
        for (auto& snapshot : snapshots)
            snapshot[at (i)] = defaultValue;
        undoManager.setInitialValue (i, defaultValue);
        addParamListener (&undoManager, i, subscribeSilently);
    }

    for (int i = 0; i < ParamData::numNaParams; ++i)
        appendNonAutomatableParam (initialNaValue (i));

    for (int pair = 0; pair < ParamData::numLinkedPairs; ++pair)
    {
        const int first = ParamData::pairFirst (pair);
        const int second = ParamData::pairSecond (pair);
        // Only the pair starting at ENGAGE_1 gets the engage linker, which also follows "LINKED
        // ENGAGE"; the other 29 pairs link in stereo mode only.
        if (first == ParamData::ENGAGE_1)
            linkers.push_back (std::make_unique<EngageParameterLinker> (*this, first, second));
        else
            linkers.push_back (std::make_unique<StereoParameterLinker> (*this, first, second));
    }
}

// The undo manager's subscriptions are removed and the linkers destroyed newest first, then any
// posted snapshot recall is cancelled so it never runs on a hub being torn down.
TarnelParamsManager::~TarnelParamsManager()
{
    for (int i = 0; i < ParamData::numParams; ++i)
        removeParamListener (&undoManager, i);
    while (! linkers.empty())
        linkers.pop_back();
    cancelPendingUpdate();
}

// Only a host parameter of the KvDawParameter family has a range to snap to; any other value
// passes through unchanged.
float TarnelParamsManager::snapValue (int index, float value) const
{
    if (auto* daw = dynamic_cast<KvDawParameter*> (getHostParameter (index)))
        return KvDawParameter::snap (daw->getRange(), value);
    return value;
}

std::optional<int> TarnelParamsManager::toSnapshotNumber (float value) noexcept
{
    // Compared before the conversion: a NaN, an infinity or a far-off number never reaches it.
    if (! (value > -1.0f && value < static_cast<float> (ParamData::numSnapshots)))
        return std::nullopt;
    // Truncates toward zero, so 3.7 selects snapshot 3 and -0.5, which passes the range test,
    // selects 0.
    return static_cast<int> (value);
}

void TarnelParamsManager::setParamValue (AutomatableParamListener* source, int index, float value)
{
    if (! ParamData::isValidIndex (index) || index >= getNumParams())
        return;

    const float snapped = snapValue (index, value);
    // The snapshot number has no meaning outside 0..31; such a value is dropped before it can be
    // stored in every snapshot.
    if (index == ParamData::SNAPSHOT && ! toSnapshotNumber (snapped).has_value())
        return;
    // An unchanged value is neither announced nor recorded, so a repeat onto a twin that already
    // holds the value ends here.
    if (snapped == getParamValue (index))
        return;

    storeAndNotify (source, index, snapped);
    // record reads the stored value back, so it must run after storeAndNotify.
    record (index);
}

void TarnelParamsManager::setNonAutomatableParamValue (NonAutomatableParamListener* source, int index, var value)
{
    // The 18 meters from INPUT PEAK L to GR R are reset with no source, and only those that
    // differ, before the flag itself is written.
    if (index == ParamData::IS_CONNECTED && ! static_cast<bool> (value))
        for (int meter = ParamData::INPUT_PEAK_L; meter <= ParamData::GR_R; ++meter)
            if (const auto initial = initialNaValue (meter); getNonAutomatableParamValue (meter) != initial)
                KvParamsManager::setNonAutomatableParamValue (nullptr, meter, initial);

    KvParamsManager::setNonAutomatableParamValue (source, index, value);
}

void TarnelParamsManager::record (int index)
{
    const float value = getParamValue (index);

    if (index != ParamData::SNAPSHOT)
    {
        snapshots[at (currentSnapshot)][at (index)] = value;
        return;
    }

    // Keeps the old number if the value names no snapshot.
    currentSnapshot = toSnapshotNumber (value).value_or (currentSnapshot);
    // Slot 0 of every snapshot holds the current number; that is where a saved state finds it.
    for (auto& snapshot : snapshots)
        snapshot[at (ParamData::SNAPSHOT)] = value;
    // The recall runs on a later turn of the message loop, not inside the write that changed
    // "SNAPSHOT".
    triggerAsyncUpdate();
}

// With a null source the linkers do not repeat the write onto a twin.
void TarnelParamsManager::applySystemValue (int index, float value)
{
    beginParamGesture (nullptr, index);
    setParamValue (nullptr, index, value);
    endParamGesture (nullptr, index);
}

void TarnelParamsManager::beginLoadingPreset()
{
    // Does nothing unless the owner is this product's instance and it reports a load target.
    if (auto* instance = dynamic_cast<TarnelPluginInstance*> (getOwner()))
        if (auto* target = instance->getPresetLoadTarget())
            target->beginLoadingPreset();
}

void TarnelParamsManager::endLoadingPreset()
{
    if (auto* instance = dynamic_cast<TarnelPluginInstance*> (getOwner()))
        if (auto* target = instance->getPresetLoadTarget())
            target->endLoadingPreset();
}

void TarnelParamsManager::setStateInformation (const ValueTree& tree)
{
    TarnelStateFormat::restore (*this, tree);
}

void TarnelParamsManager::handleAsyncUpdate()
{
    // Triggers before this runs collapse into one recall of the snapshot current now.
    const int snapshot = currentSnapshot;

    beginLoadingPreset();
    // Starting at CHANNEL skips "SNAPSHOT" itself; writing it would record it and post another
    // recall. Values equal to the live ones are dropped in setParamValue.
    for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
        applySystemValue (i, snapshots[at (snapshot)][at (i)]);
    resyncHostParameters (PendingHostWrites::keep);
    endLoadingPreset();
}

float TarnelParamsManager::getSnapshotValue (int snapshot, int index) const
{
    if (snapshot < 0 || snapshot >= ParamData::numSnapshots || ! ParamData::isValidIndex (index))
        return 0.0f;
    return snapshots[at (snapshot)][at (index)];
}

void TarnelParamsManager::setSnapshotValue (int snapshot, int index, float value)
{
    if (snapshot < 0 || snapshot >= ParamData::numSnapshots || ! ParamData::isValidIndex (index))
        return;
    snapshots[at (snapshot)][at (index)] = value;
}

bool TarnelParamsManager::commandListenerCallback (KvCommand* command)
{
    // False for a null command or any other id, so the command is reported as not handled here.
    if (command == nullptr)
        return false;

    const auto& id = command->id;
    if (id == Ids::kvTarnel::copy)
        copy();
    else if (id == Ids::kvTarnel::paste)
        paste();
    else if (id == Ids::kvTarnel::undo)
        undoManager.undo();
    else if (id == Ids::kvTarnel::redo)
        undoManager.redo();
    else
        return false;

    return true;
}

void TarnelParamsManager::copy()
{
    // All 62 values are copied, "SNAPSHOT" included, although paste never applies it.
    for (int i = 0; i < ParamData::numParams; ++i)
        clipboard[at (i)] = getParamValue (i);
    clipboardFilled = true;
    // Goes through this class's own override; "CAN PASTE" is not "IS CONNECTED", so no meters are
    // touched.
    setNonAutomatableParamValue (nullptr, ParamData::CAN_PASTE, true);
}

void TarnelParamsManager::paste()
{
    if (! clipboardFilled)
        return;

    // "SNAPSHOT" is never pasted: the values land in the current snapshot.
    for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
        applySystemValue (i, clipboard[at (i)]);
    // Each pasted value has already been snapped, dropped when unchanged, and recorded into the
    // current snapshot.
    resyncHostParameters();
}
