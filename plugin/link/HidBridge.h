#pragma once

#include "kv_core/HidAutomatableParameter.h"
#include "kv_core/HidDevice.h"
#include "kv_core/HidNonAutomatableParameter.h"
#include "kv_core/HidSyncClock.h"
#include "kv_core/ThreadBarierNonAutomatableParameter.h"
#include "plugin/core/Main.h"
#include "plugin/link/HidFieldMap.h"
#include "plugin/link/MeterHandOver.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// One instance's link to one unit. The HID thread hands it every input report of the unit; it
// answers with at most one frame, and runs the protocol:
//   1. capture the unit's first main frame and the first settings frame of the bank that frame
//      names, both kept for a revert;
//   2. push the instance's state: the six switches in the answer to the next main frame, then a
//      settings frame built from zeros carrying every control in the answer to the next settings
//      frame of the bank those switches make active (the other bank is left as it is);
//   3. mirror values both ways;
//   4. between beginLoadingPreset and endLoadingPreset ignore the unit, then push what changed
//      without first taking the unit's values;
//   5. on revertHardwareSettings send the captured frames back and load them like changes made
//      on the unit.
//
// The protocol state is changed by both threads. Every transition is one compare-and-exchange on
// a word that also counts the message thread's requests, so the HID thread never overwrites a
// state that the message thread set while it was working on a frame.
//
// Built and destroyed on the message thread; the registry releases it from its unit before it is
// destroyed, so no callback runs meanwhile.
class TarnelHidBridge final : public juce::HidDevice::Listener, public TarnelPresetLoadTarget
{
public:
    enum class ProtocolState : int
    {
        captureMainFrame,
        captureSettingsFrame,
        pushMainFrame,
        pushSettingsFrame,
        mirrorFrames,
        loadingPreset,
        presetMainFrame,
        presetSettingsFrame,
        revertMainFrame,
        revertSettingsFrame
    };

    static constexpr int frameSize = TarnelHidFieldMap::frameSize;
    static constexpr int replySize = frameSize + 1;
    using Frame = std::array<juce::uint8, frameSize>;

    explicit TarnelHidBridge (TarnelPluginInstance& instance, juce::HidSyncClock& clock = juce::HidSyncClock::getSystemClock());
    ~TarnelHidBridge() override;

    TarnelHidBridge (const TarnelHidBridge&) = delete;
    TarnelHidBridge& operator= (const TarnelHidBridge&) = delete;

    // Message thread: while an open window paces the meters, it collects them on each frame of
    // its display (see MeterHandOver).
    void setMetersPaced (bool paced) { meterHandOver.setPaced (paced); }
    void collectMeters() { meterHandOver.deliverPending(); }

    // HID thread.
    void hidDeviceReceiveCallback (const juce::uint8* report, int length, juce::uint8*& reply, int& replyLength) override;
    // HID thread, or the thread that releases the unit.
    void hidConnectionCallback (bool connected) override;

    // Message thread.
    void beginLoadingPreset() override;
    void endLoadingPreset() override;
    // Does nothing until both frames of the attach have been captured: there is nothing to
    // restore yet, and frames that did not come from the unit are never sent to it.
    void revertHardwareSettings();

    // Any thread.
    ProtocolState getState() const noexcept;
    int getRevertStep() const noexcept;
    bool hasCapturedFrames() const noexcept { return captured.load(); }

    // The settings frame type (1 bank A, 2 bank B) of the bank the instance has active: the bank
    // its "PARAM AB" switches the unit to. Every value selects one of the two, so none can
    // silence the settings traffic or leave the bridge mirroring a bank the unit does not use.
    int getActiveSettingsType() const noexcept;

    const juce::HidAutomatableParameter& getSyncParameter (int index) const { return *hidParams.at (static_cast<size_t> (index)); }

private:
    // State, revert step and request count in one word.
    struct Protocol
    {
        ProtocolState state;
        int revertStep;
        juce::uint32 requests;
    };

    static juce::uint32 pack (Protocol p) noexcept;
    static Protocol unpack (juce::uint32 word) noexcept;
    void request (ProtocolState state, int revertStep);

    void captureIfNothingSent (const Frame& f);
    int capturedSettingsType() const noexcept;

    void readHidMainFrame (const juce::uint8* g);
    // fromUnit: a frame the unit sent, not the captured one a revert loads.
    void readHidSettingsFrame (const juce::uint8* g, bool fromUnit);
    bool writeHidSettingsFrame (juce::uint8* c);
    // Whether the control's pending value may go to the unit now (the knee only in "KV" mode).
    bool mayWrite (int index) const noexcept;
    bool writeSwitches (juce::uint8* c);
    void writeCapturedKnees (juce::uint8* c) const;

    juce::HidNonAutomatableParameter& makeSwitch (ParamData::NotAutomatableParamEnum naIndex, juce::HidSyncClock& clock);

    TarnelPluginInstance& instance;
    juce::KvParamsManager& params;

    Frame lastSettingsFrame {};
    Frame lastMainFrame {};
    std::vector<std::unique_ptr<juce::HidAutomatableParameter>> hidParams;
    // The 18 meter values of a frame, in index order from "INPUT PEAK L", reach the hub together.
    MeterHandOver meterHandOver;

    std::unique_ptr<juce::ThreadBarierNonAutomatableParameter> isConnectedParam;
    // In member order "PARAM AB", "CHANNEL SELECTED", "SIDECHAIN LISTEN", "CHANNEL FOCUS",
    // "LINKED ENGAGE", "GR ZOOM"; switchOrder holds them in the order frames are handled.
    std::vector<std::unique_ptr<juce::HidNonAutomatableParameter>> switchParams;
    std::array<juce::HidNonAutomatableParameter*, 6> switchOrder {};
    juce::HidNonAutomatableParameter* paramAbParam = nullptr;
    int lastMeterMarker = -1;

    std::atomic<juce::uint32> protocol;

    // HID thread only, apart from `captured`.
    Frame initialMainFrame {};
    Frame initialSettingsFrame {};
    int captureStage = 0; // 0 waits for the main frame, 1 for the settings frame, 2 done
    bool sentToUnit = false;
    std::atomic<bool> captured { false };
};
