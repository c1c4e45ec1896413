#pragma once

#include "kv_core/KvMessageThreadGuard.h"
#include "kv_core/KvPluginInstance.h"

#include <optional>

class TarnelParamsManager;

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

namespace detail
{
// Holds the message thread off while a host thread builds an instance; first base, so it
// covers the whole construction, released at the end of the constructor.
struct ConstructionGuard
{
    std::optional<juce::KvMessageThreadGuard> constructionGuard { std::in_place };
};
} // namespace detail

// One insert of the plug-in: owns the parameter model and everything else that belongs to it.
// Audio passes through untouched.
class TarnelPluginInstance : private detail::ConstructionGuard,
                             public juce::KvPluginInstance,
                             private juce::AsyncUpdater
{
public:
    TarnelPluginInstance();
    ~TarnelPluginInstance() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    TarnelParamsManager& getTarnelParamsManager() const noexcept { return *tarnelParamsManager; }

    int viewType = GuiEnums::extendedControlsWithSidechain;
    float scaleFactor = 0.75f;
    float pendingScaleFactor = 0.0f; // from a legacy state; applied by the asynchronous update

    juce::AsyncNaParam asyncNaParam;

private:
    static BusesProperties stereoBuses();
    void handleAsyncUpdate() override;

    TarnelParamsManager* tarnelParamsManager;
};
