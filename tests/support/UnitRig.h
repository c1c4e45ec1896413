#pragma once

#include "kv_core/SimulatedUnit.h"
#include "kv_core/VirtualHidPlatform.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/link/HidBridge.h"
#include "plugin/link/HidConnection.h"
#include "plugin/link/HidFieldMap.h"
#include "support/ManualClock.h"

#include <array>
#include <utility>

#include <memory>
#include <vector>

namespace tarnel::test
{
// Real instances and simulated units on a virtual HID bus, with the message loop pumped by the
// test. The rig hands the connection holder a bus of its own before the first instance exists, so
// the registry, the HID thread and every bridge run as in the product; the sync objects' timers
// run on a clock that only the test advances.
class UnitRig
{
public:
    UnitRig();
    ~UnitRig();

    UnitRig (const UnitRig&) = delete;
    UnitRig& operator= (const UnitRig&) = delete;

    // Units plugged in before the first instance is made are present from the start.
    std::shared_ptr<juce::SimulatedUnit> plug (int serial);

    // An instance that remembers the serial (0: none) and should be connected or not.
    TarnelPluginInstance& makeInstance (int rememberedSerial = 0, bool shouldBeConnected = true);
    void destroyInstance (TarnelPluginInstance& instance);

    TarnelHidManager& registry() const;

    // The registry lists this many units and has read every serial.
    bool probed (size_t numUnits) const;
    bool isConnected (TarnelPluginInstance& instance) const;
    // The instance drives the unit: connected, its bridge owns the unit and is mirroring.
    bool drives (TarnelPluginInstance& instance, const juce::SimulatedUnit& unit) const;
    const TarnelHidManager::ConnectionInfo* entryFor (int serial) const;
    // Every value sent to the unit has been seen back in its frames; nothing waits to be sent.
    bool settled (TarnelPluginInstance& instance) const;

    ManualClock clock;
    std::vector<std::shared_ptr<juce::SimulatedUnit>> units;
    std::vector<std::unique_ptr<TarnelPluginInstance>> instances;

private:
    mutable std::vector<TarnelHidManager::ConnectionInfo> lastList;
};

// Whether the unit's control of an automatable index, in the bank, holds the hub value: the value
// is written into a frame by the field map and read by a fresh unit, whose control must match.
bool unitShows (const juce::SimulatedUnit& unit, juce::SimulatedUnit::Bank bank, int index, float value);

using namespace juce;
namespace rig
{
using Control = SimulatedUnit::Control;

// The unit's control of a channel-1 index.
inline Control controlOf (int channelOneIndex)
{
    switch (channelOneIndex)
    {
        case ParamData::CHANNEL: return Control::channel;
        case ParamData::ENGAGE_1: return Control::engage;
        case ParamData::HPF_FREQ_1: return Control::hpfFreq;
        case ParamData::COMP_MODE_1: return Control::compMode;
        case ParamData::THRESHOLD_1: return Control::threshold;
        case ParamData::RATIO_STEP_1: return Control::ratioStep;
        case ParamData::RATIO_FLOAT_1: return Control::ratioFloat;
        case ParamData::ATTACK_1: return Control::attack;
        case ParamData::RELEASE_1: return Control::release;
        case ParamData::AUTO_REL_1: return Control::autoRelease;
        case ParamData::MIX_1: return Control::mix;
        case ParamData::OUTPUT_1: return Control::output;
        case ParamData::KNEE_1: return Control::knee;
        case ParamData::RANGE_ENABLE_1: return Control::rangeEnable;
        case ParamData::RANGE_VALUE_1: return Control::rangeValue;
        case ParamData::DRIVE_MODE_1: return Control::driveMode;
        case ParamData::DRIVE_VALUE_1: return Control::driveValue;
        case ParamData::THD_1: return Control::thd;
        case ParamData::WIDTH_1: return Control::width;
        case ParamData::SC_TYPE_1: return Control::scType;
        case ParamData::SC_FEED_1: return Control::scFeed;
        case ParamData::SC_HW_INSERT_1: return Control::scHwInsert;
        case ParamData::SC_HPF_ENGAGE_1: return Control::scHpfEngage;
        case ParamData::SC_HPF_FREQ_1: return Control::scHpfFreq;
        case ParamData::SC_MF_ENGAGE_1: return Control::scMfEngage;
        case ParamData::SC_MF_GAIN_1: return Control::scMfGain;
        case ParamData::SC_MF_FREQ_1: return Control::scMfFreq;
        case ParamData::SC_MF_Q_1: return Control::scMfQ;
        case ParamData::SC_LPF_ENGAGE_1: return Control::scLpfEngage;
        case ParamData::SC_LPF_FREQ_1: return Control::scLpfFreq;
        default: return Control::thdEnable;
    }
}

inline std::pair<int, Control> channelAndControl (int index)
{
    if (index == ParamData::THD_ENABLE_1 || index == ParamData::THD_ENABLE_2)
        return { index == ParamData::THD_ENABLE_1 ? 1 : 2, Control::thdEnable };
    if (index >= ParamData::ENGAGE_2 && index <= ParamData::SC_LPF_FREQ_2)
        return { 2, controlOf (index - ParamData::channelOffset) };
    return { 1, controlOf (index) };
}
} // namespace rig

inline UnitRig::UnitRig()
{
    TarnelHidConnection::setBackend ({ [this]
                                       {
                                           auto platform = std::make_unique<VirtualHidPlatform>();
                                           for (auto& unit : units)
                                               platform->attach (unit, TarnelHidManager::unitVendorId, TarnelHidManager::unitProductId);
                                           return std::unique_ptr<HidPlatform> (std::move (platform));
                                       },
                                       &clock });
}

inline UnitRig::~UnitRig()
{
    while (! instances.empty())
        instances.pop_back();
    TarnelHidConnection::setBackend ({});
}

inline std::shared_ptr<SimulatedUnit> UnitRig::plug (int serial)
{
    units.push_back (std::make_shared<SimulatedUnit> (serial));
    return units.back();
}

inline TarnelPluginInstance& UnitRig::makeInstance (int rememberedSerial, bool shouldBeConnected)
{
    instances.push_back (std::make_unique<TarnelPluginInstance>());
    auto& hub = instances.back()->getTarnelParamsManager();
    hub.setNonAutomatableParamValue (nullptr, ParamData::CONNECTED_DEV_SN, rememberedSerial);
    hub.setNonAutomatableParamValue (nullptr, ParamData::SHOULD_BE_CONNECTED, shouldBeConnected);
    return *instances.back();
}

inline void UnitRig::destroyInstance (TarnelPluginInstance& instance)
{
    for (auto it = instances.begin(); it != instances.end(); ++it)
    {
        if (it->get() == &instance)
        {
            instances.erase (it);
            return;
        }
    }
}

inline TarnelHidManager& UnitRig::registry() const
{
    return *TarnelHidConnection::getManagerIfExists();
}

inline bool UnitRig::probed (size_t numUnits) const
{
    lastList = registry().getConnectionList();
    if (lastList.size() != numUnits)
        return false;
    for (auto& entry : lastList)
        if (entry.owner == &registry() || entry.serial == -1)
            return false;
    return true;
}

inline bool UnitRig::isConnected (TarnelPluginInstance& instance) const
{
    return static_cast<bool> (instance.getParamsManager().getNonAutomatableParamValue (ParamData::IS_CONNECTED));
}

inline const TarnelHidManager::ConnectionInfo* UnitRig::entryFor (int serial) const
{
    lastList = registry().getConnectionList();
    for (auto& entry : lastList)
        if (entry.serial == serial)
            return &entry;
    return nullptr;
}

inline bool UnitRig::drives (TarnelPluginInstance& instance, const SimulatedUnit& unit) const
{
    const auto* entry = entryFor (unit.getSerial());
    return isConnected (instance) && instance.hidBridge != nullptr && entry != nullptr && entry->owner == instance.hidBridge.get() &&
           entry->status == TarnelHidManager::connected && instance.hidBridge->getState() == TarnelHidBridge::ProtocolState::mirrorFrames;
}

inline bool UnitRig::settled (TarnelPluginInstance& instance) const
{
    if (instance.hidBridge == nullptr)
        return false;
    for (int index = ParamData::CHANNEL; index < ParamData::numParams; ++index)
    {
        const auto& exchange = instance.hidBridge->getSyncParameter (index).getExchange();
        if (exchange.isInFlight() || exchange.isPending())
            return false;
    }
    return true;
}

inline bool unitShows (const SimulatedUnit& unit, SimulatedUnit::Bank bank, int index, float value)
{
    std::array<uint8, SimulatedUnit::frameSize> frame {};
    frame[0] = TarnelHidFieldMap::settingsFrameTypeA;
    TarnelHidFieldMap::getLambdaUpdateFrame (index) (frame.data(), TarnelHidFieldMap::getLambdaHidFloatToInt (index) (value));
    SimulatedUnit reference (0);
    reference.receiveOutputReport (0, frame.data(), SimulatedUnit::frameSize);

    const auto [channel, control] = rig::channelAndControl (index);
    return unit.getControl (bank, channel, control) == reference.getControl (SimulatedUnit::Bank::a, channel, control);
}
} // namespace tarnel::test
