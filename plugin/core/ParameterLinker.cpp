#include "plugin/core/ParameterLinker.h"

#include "kv_core/HidAutomatableParameter.h"
#include "kv_core/KvDawParameter.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"

#include <algorithm>
#include <cfloat>

using namespace juce;

namespace
{
// "CHANNEL SELECTED" as a channel number, or -1 for anything else (also values a state may bring).
int selectedChannel (const var& value)
{
    if (value.isDouble())
    {
        const double d = value;
        return d >= 0.0 && d < 2.0 ? static_cast<int> (d) : -1;
    }
    const int channel = value;
    return channel == 0 || channel == 1 ? channel : -1;
}
} // namespace

StereoParameterLinker::StereoParameterLinker (KvParamsManager& hubToUse, int first, int second)
    : hub (hubToUse),
      firstIndex (first),
      secondIndex (second)
{
    hub.addParamListener (this, firstIndex, KvParamsManager::subscribeSilently);
    hub.addParamListener (this, secondIndex, KvParamsManager::subscribeSilently);
    hub.addParamListener (this, ParamData::CHANNEL, KvParamsManager::notifyOnSubscribe);
    addActionListener (this);
}

StereoParameterLinker::~StereoParameterLinker()
{
    // Messages not yet delivered are dropped with the broadcaster.
    removeActionListener (this);
    hub.removeParamListener (this, ParamData::CHANNEL);
    hub.removeParamListener (this, secondIndex);
    hub.removeParamListener (this, firstIndex);
}

bool StereoParameterLinker::isUnit (const AutomatableParamListener* source)
{
    return dynamic_cast<const HidAutomatableParameter*> (source) != nullptr;
}

bool StereoParameterLinker::isHost (const AutomatableParamListener* source)
{
    return dynamic_cast<const KvDawParameter*> (source) != nullptr;
}

bool StereoParameterLinker::isStereo() const
{
    return hub.getParamValue (ParamData::CHANNEL) == 0.0f;
}

void StereoParameterLinker::setLinked (bool shouldBeLinked, bool copyWhenLinking)
{
    const bool wasLinked = linked.exchange (shouldBeLinked);
    if (shouldBeLinked && ! wasLinked && copyWhenLinking)
        updateParamFromUnlinkedToLinked();
}

void StereoParameterLinker::paramValueChanged (AutomatableParamListener* source, int index, float value)
{
    if (index == ParamData::CHANNEL)
    {
        // A system change (no source) brings values of its own for both channels; copying the
        // selected channel over them would post stale values. The unit switches its channels itself.
        setLinked (value == 0.0f, source != nullptr && ! isUnit (source));
        return;
    }

    if (! isOfPair (index))
        return;

    // A system write (recall, reset, restore, paste, undo) sets both twins itself: it is not
    // repeated, and values posted before it are stale.
    if (source == nullptr)
    {
        ++systemWrites;
        return;
    }

    if (source == this || isUnit (source) || isHost (source) || ! linked.load())
        return;

    post (setValue, twinOf (index), value);
}

void StereoParameterLinker::paramGestureChanged (AutomatableParamListener* source, int index, bool starting)
{
    if (! isOfPair (index))
        return;

    if (source == nullptr)
        ++systemWrites;

    bool& forwarded = beginForwarded[index == firstIndex ? 0 : 1];

    if (! starting)
    {
        // The end follows its repeated begin whatever happened to the link meanwhile, so the
        // twin's gesture is never left open.
        if (forwarded)
        {
            forwarded = false;
            post (endGesture, twinOf (index), 0.0f);
        }
        return;
    }

    if (source == nullptr || source == this || isUnit (source) || ! linked.load())
        return;

    forwarded = true;
    post (beginGesture, twinOf (index), 0.0f);
}

void StereoParameterLinker::updateParamFromUnlinkedToLinked()
{
    const int channel = selectedChannel (hub.getNonAutomatableParamValue (ParamData::CHANNEL_SELECTED));
    if (channel < 0)
        return;

    const int from = channel == 0 ? firstIndex : secondIndex;
    const int to = twinOf (from);
    post (beginGesture, to, 0.0f);
    post (setValue, to, hub.getParamValue (from));
    post (endGesture, to, 0.0f);
}

void StereoParameterLinker::post (Operation op, int target, float value)
{
    const String message = String (static_cast<int> (op)) + "|" + String (target) + "|" +
                           (op == setValue ? String (static_cast<double> (value)) : String ("0"));
    if (op == setValue)
        postedValues.push_back ({ message, systemWrites, hub.getParamValue (ParamData::SNAPSHOT) });
    sendActionMessage (message);
}

void StereoParameterLinker::deliverValue (const String& message, int target, float value)
{
    // Messages arrive in the order they were posted; entries before the match were never delivered.
    auto it = std::find_if (postedValues.begin(), postedValues.end(), [&] (const PostedValue& p) { return p.message == message; });
    if (it == postedValues.end())
    {
        hub.setParamValue (this, target, value);
        return;
    }
    const auto posted = *it;
    postedValues.erase (postedValues.begin(), it + 1);

    // Stale: the system wrote the pair since, or the channels are no longer linked (a copy made
    // while passing through "STEREO" must not overwrite a channel in "M/S" or "DUAL").
    if (posted.systemWrites != systemWrites || ! linked.load())
        return;

    if (posted.snapshot == hub.getParamValue (ParamData::SNAPSHOT))
    {
        hub.setParamValue (this, target, value);
        return;
    }

    // The snapshot changed on the way: the value completes the snapshot it was made in, and the
    // live values are left to the recall of the new one.
    if (auto* model = dynamic_cast<TarnelParamsManager*> (&hub))
        if (const auto snapshot = TarnelParamsManager::toSnapshotNumber (posted.snapshot))
            model->setSnapshotValue (*snapshot, target, model->snapValue (target, value));
}

void StereoParameterLinker::deliverBegin (int target)
{
    const bool opens = hub.getGestureDepth (target) == 0;
    deliveredBegins[target == firstIndex ? 0 : 1].push_back (opens);
    if (opens)
        hub.beginParamGesture (this, target);
}

void StereoParameterLinker::deliverEnd (int target)
{
    auto& begins = deliveredBegins[target == firstIndex ? 0 : 1];
    if (begins.empty())
        return;
    const bool opened = begins.back();
    begins.pop_back();
    if (opened)
        hub.endParamGesture (this, target);
}

void StereoParameterLinker::actionListenerCallback (const String& message)
{
    StringArray tokens;
    tokens.addTokens (message, "|", "\"");
    if (tokens.size() < 3)
        return;

    const int op = tokens[0].getIntValue();
    const int target = tokens[1].getIntValue();
    // Only this pair is ever written; anything else is not a message of this linker.
    if (! isOfPair (target))
        return;

    switch (op)
    {
        case setValue:
        {
            const double v = tokens[2].getDoubleValue();
            deliverValue (message, target, static_cast<float> (jlimit (-static_cast<double> (FLT_MAX), static_cast<double> (FLT_MAX), v)));
            break;
        }
        case beginGesture: deliverBegin (target); break;
        case endGesture: deliverEnd (target); break;
        default: break;
    }
}

EngageParameterLinker::EngageParameterLinker (KvParamsManager& hubToUse, int first, int second)
    : StereoParameterLinker (hubToUse, first, second)
{
    hub.addNonAutomatableParamListener (this, ParamData::LINKED_ENGAGE, KvParamsManager::notifyOnSubscribe);
}

EngageParameterLinker::~EngageParameterLinker()
{
    hub.removeNonAutomatableParamListener (this, ParamData::LINKED_ENGAGE);
}

void EngageParameterLinker::paramValueChanged (AutomatableParamListener* source, int index, float value)
{
    if (index != ParamData::CHANNEL)
    {
        StereoParameterLinker::paramValueChanged (source, index, value);
        return;
    }

    const bool linkedEngage = hub.getNonAutomatableParamValue (ParamData::LINKED_ENGAGE);
    setLinked (value == 0.0f || linkedEngage, source != nullptr && ! isUnit (source));
}

void EngageParameterLinker::nonAutomatableParamValueChanged (int index, var value)
{
    if (index != ParamData::LINKED_ENGAGE)
        return;
    // Whoever switched it, linking copies the selected channel's engage; a value that a system
    // write of the pair overtakes before delivery is dropped as stale.
    setLinked (isStereo() || static_cast<bool> (value), true);
}
