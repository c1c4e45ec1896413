#pragma once

#include "kv_core/KvParamsManager.h"

// The product's parameter hub: builds the 62 host parameters and the 31 non-automatable values of
// the parameter table, snaps every value to its step and drops values that do not change.
class TarnelParamsManager : public juce::KvParamsManager
{
public:
    explicit TarnelParamsManager (juce::KvPluginInstance* owner);
    ~TarnelParamsManager() override;

    void setParamValue (AutomatableParamListener* source, int index, float value) override;

    // The value the hub would store for this index: snapped to the index's step and range.
    float snapValue (int index, float value) const;
};
