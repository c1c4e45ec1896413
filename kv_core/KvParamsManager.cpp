/*
 * Keeps one entry per automatable index (host parameter, real value, gesture depth, listeners) and
 * one per non-automatable index (a var and its listeners). Host parameters are registered in
 * order, each taking the next index; a KvDawParameter seeds the stored value from its own
 * normalised value, and a parameter that is also a listener subscribes itself. Changes go through
 * setParamValue or storeAndNotify, which store first and then walk the listeners, while gestures
 * nest by depth. Setters ignore an out-of-range index and getters answer it with a default.
 * resyncHostParameters pushes the stored values back to the host parameters after a system action.
 */
#include "kv_core/KvParamsManager.h"

#include "kv_core/KvDawParameter.h"

namespace juce
{
KvParamsManager::KvParamsManager (KvPluginInstance* ownerToUse)
    : owner (ownerToUse)
{
}

KvParamsManager::~KvParamsManager()
{
    // Entries go last-added first, non-automatable ones before automatable ones.
    while (! nonAutomatableParams.empty())
        nonAutomatableParams.pop_back();
    while (! automatableParams.empty())
        automatableParams.pop_back();
}

// Valid indices run from 0 to count - 1; anything else yields nullptr, which every caller turns
// into "do nothing" or a default value.
KvParamsManager::AutomatableParameter* KvParamsManager::automatableEntry (int index) const
{
    if (index < 0 || index >= getNumParams())
        return nullptr;
    return automatableParams[static_cast<size_t> (index)].get();
}

KvParamsManager::NonAutomatableParameter* KvParamsManager::nonAutomatableEntry (int index) const
{
    if (index < 0 || index >= getNumNonAutomatableParams())
        return nullptr;
    return nonAutomatableParams[static_cast<size_t> (index)].get();
}

void KvParamsManager::addHostParameter (AudioProcessorParameter* parameter)
{
    if (parameter == nullptr)
        return;

    auto entry = std::make_unique<AutomatableParameter>();
    entry->hostParameter = parameter;
    // The index is the entry's position in automatableParams: the third parameter registered gets
    // 2, and automatableEntry relies on that match.
    entry->index = getNumParams();

    // Stored values are real, not normalised: with a 0..10 range and a host value of 0.3 the entry
    // starts at 3.0. Other parameter types start at 0.
    if (auto* daw = dynamic_cast<KvDawParameter*> (parameter))
        entry->value = daw->getRange().convertFrom0to1 (daw->getValue());

    // Subscribed before anyone else can be, so this parameter is called first in every walk over
    // the index.
    if (auto* listener = dynamic_cast<AutomatableParamListener*> (parameter))
        entry->listeners.add (listener);

    automatableParams.push_back (std::move (entry));
}

void KvParamsManager::addHostParameter (std::unique_ptr<AudioProcessorParameter> parameter)
{
    if (parameter == nullptr)
        return;
    addHostParameter (parameter.get());
    // The entry keeps only the raw pointer; ownership waits here until the plug-in instance's
    // constructor releases and publishes it.
    unpublishedHostParameters.push_back (std::move (parameter));
}

std::vector<std::unique_ptr<AudioProcessorParameter>> KvParamsManager::releaseHostParameters()
{
    return std::move (unpublishedHostParameters);
}

void KvParamsManager::appendNonAutomatableParam (var initialValue)
{
    auto entry = std::make_unique<NonAutomatableParameter>();
    entry->value = std::move (initialValue);
    nonAutomatableParams.push_back (std::move (entry));
}

void KvParamsManager::addParamListener (AutomatableParamListener* listener, int index, ListenerInitState init)
{
    auto* entry = automatableEntry (index);
    if (entry == nullptr || listener == nullptr)
        return;

    entry->listeners.add (listener);
    // The null source never equals the listener, so its own source check cannot filter out this
    // first report.
    if (init == notifyOnSubscribe)
        listener->paramValueChanged (nullptr, index, entry->value);
}

void KvParamsManager::removeParamListener (AutomatableParamListener* listener, int index)
{
    if (auto* entry = automatableEntry (index))
        entry->listeners.remove (listener);
}

void KvParamsManager::addNonAutomatableParamListener (NonAutomatableParamListener* listener, int index, ListenerInitState init)
{
    auto* entry = nonAutomatableEntry (index);
    if (entry == nullptr || listener == nullptr)
        return;

    entry->listeners.add (listener);
    if (init == notifyOnSubscribe)
        listener->nonAutomatableParamValueChanged (index, entry->value);
}

void KvParamsManager::removeNonAutomatableParamListener (NonAutomatableParamListener* listener, int index)
{
    if (auto* entry = nonAutomatableEntry (index))
        entry->listeners.remove (listener);
}

void KvParamsManager::setParamValue (AutomatableParamListener* source, int index, float value)
{
    storeAndNotify (source, index, value);
}

void KvParamsManager::storeAndNotify (AutomatableParamListener* source, int index, float value)
{
    auto* entry = automatableEntry (index);
    if (entry == nullptr)
        return;

    // No snapping or change test: the value is stored as given, even if equal to the old one.
    entry->value = value;
    // Each listener hears the value as it is when it is called, so a listener that changes the
    // index again makes the later ones hear the newer value.
    entry->listeners.call ([&] (AutomatableParamListener& l) { l.paramValueChanged (source, index, entry->value); });
}

void KvParamsManager::beginParamGesture (AutomatableParamListener* source, int index)
{
    auto* entry = automatableEntry (index);
    if (entry == nullptr)
        return;

    // Only the outermost begin notifies: depth 0 to 1 calls the listeners, 1 to 2 is silent, so
    // listeners see one start per nested run.
    if (entry->gestureDepth++ == 0)
        entry->listeners.call ([&] (AutomatableParamListener& l) { l.paramGestureChanged (source, index, true); });
}

void KvParamsManager::endParamGesture (AutomatableParamListener* source, int index)
{
    auto* entry = automatableEntry (index);
    // An end with no begin is dropped: letting the depth go negative would silence every later
    // gesture on the index.
    if (entry == nullptr || entry->gestureDepth <= 0)
        return;

    // Mirrors the begin: only the end that brings the depth back to 0 tells the listeners.
    if (--entry->gestureDepth == 0)
        entry->listeners.call ([&] (AutomatableParamListener& l) { l.paramGestureChanged (source, index, false); });
}

void KvParamsManager::setNonAutomatableParamValue (NonAutomatableParamListener* source, int index, var value)
{
    auto* entry = nonAutomatableEntry (index);
    if (entry == nullptr)
        return;

    entry->value = value;
    // Here the list itself skips the source, whereas automatable listeners get the source and
    // filter it out themselves.
    entry->listeners.callExcluding (source, [&] (NonAutomatableParamListener& l) { l.nonAutomatableParamValueChanged (index, value); });
}

void KvParamsManager::resyncHostParameters (PendingHostWrites pending)
{
    // Only KvDawParameter host parameters are resynced; any other host parameter keeps whatever it
    // holds.
    for (auto& entry : automatableParams)
        if (auto* daw = dynamic_cast<KvDawParameter*> (entry->hostParameter))
            daw->resyncWithHub (entry->value, pending == PendingHostWrites::keep);
}

float KvParamsManager::getParamValue (int index) const
{
    auto* entry = automatableEntry (index);
    // An unknown index reads 0.0f, while an unknown non-automatable index reads var (-1) below.
    return entry != nullptr ? entry->value : 0.0f;
}

var KvParamsManager::getNonAutomatableParamValue (int index) const
{
    auto* entry = nonAutomatableEntry (index);
    return entry != nullptr ? entry->value : var (-1);
}

AudioProcessorParameter* KvParamsManager::getHostParameter (int index) const
{
    auto* entry = automatableEntry (index);
    return entry != nullptr ? entry->hostParameter : nullptr;
}

int KvParamsManager::getGestureDepth (int index) const
{
    auto* entry = automatableEntry (index);
    return entry != nullptr ? entry->gestureDepth : 0;
}
} // namespace juce
