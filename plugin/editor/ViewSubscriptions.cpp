/*
 * Records each listener and index before subscribing it to the hub, so the destructor can remove
 * every subscription made, automatable ones first, then non-automatable ones.
 */
#include "plugin/editor/ViewSubscriptions.h"

ViewSubscriptions::ViewSubscriptions (Hub& h)
    : hub (h)
{
}

ViewSubscriptions::~ViewSubscriptions()
{
    for (auto [listener, index] : automatable)
        hub.removeParamListener (listener, index);
    for (auto [listener, index] : nonAutomatable)
        hub.removeNonAutomatableParamListener (listener, index);
}

void ViewSubscriptions::add (Hub::AutomatableParamListener& listener, int index, Hub::ListenerInitState init)
{
    // Recorded before the hub call, so this is remembered even if the hub notifies at once.
    automatable.emplace_back (&listener, index);
    hub.addParamListener (&listener, index, init);
}

void ViewSubscriptions::addNonAutomatable (Hub::NonAutomatableParamListener& listener, int index, Hub::ListenerInitState init)
{
    nonAutomatable.emplace_back (&listener, index);
    hub.addNonAutomatableParamListener (&listener, index, init);
}
