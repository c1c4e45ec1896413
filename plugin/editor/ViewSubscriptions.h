#pragma once

#include "kv_core/KvParamsManager.h"

#include <vector>

// A view's subscriptions to the hub, made in the order given and all removed when this goes.
// Declared after a view's widgets, so no callback reaches a widget that is already gone.
class ViewSubscriptions
{
public:
    using Hub = juce::KvParamsManager;

    explicit ViewSubscriptions (Hub& hub);
    ~ViewSubscriptions();

    ViewSubscriptions (const ViewSubscriptions&) = delete;
    ViewSubscriptions& operator= (const ViewSubscriptions&) = delete;

    void add (Hub::AutomatableParamListener& listener, int index, Hub::ListenerInitState init);
    void addNonAutomatable (Hub::NonAutomatableParamListener& listener, int index, Hub::ListenerInitState init);

private:
    Hub& hub;
    std::vector<std::pair<Hub::AutomatableParamListener*, int>> automatable;
    std::vector<std::pair<Hub::NonAutomatableParamListener*, int>> nonAutomatable;
};
