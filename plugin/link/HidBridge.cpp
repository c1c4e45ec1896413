#include "plugin/link/HidBridge.h"

#include <algorithm>

using namespace juce;

namespace
{
// The order in which a settings frame's fields are taken over: channel 1 by block bytes +0, +1,
// +2 from the high bits down, then its byte and word fields; the same for channel 2, whose block
// carries no "CHANNEL" of its own.
constexpr int settingsReadOrder[] = {
    ParamData::RATIO_STEP_1,   ParamData::COMP_MODE_1,     ParamData::CHANNEL,         ParamData::SC_TYPE_1,
    ParamData::SC_HW_INSERT_1, ParamData::SC_MF_ENGAGE_1,  ParamData::DRIVE_MODE_1,    ParamData::AUTO_REL_1,
    ParamData::RANGE_ENABLE_1, ParamData::THD_ENABLE_1,    ParamData::SC_HPF_ENGAGE_1, ParamData::SC_LPF_ENGAGE_1,
    ParamData::ENGAGE_1,       ParamData::HPF_FREQ_1,      ParamData::SC_FEED_1,       ParamData::THRESHOLD_1,
    ParamData::ATTACK_1,       ParamData::RELEASE_1,       ParamData::KNEE_1,          ParamData::RATIO_FLOAT_1,
    ParamData::OUTPUT_1,       ParamData::MIX_1,           ParamData::DRIVE_VALUE_1,   ParamData::THD_1,
    ParamData::WIDTH_1,        ParamData::RANGE_VALUE_1,   ParamData::SC_HPF_FREQ_1,   ParamData::SC_LPF_FREQ_1,
    ParamData::SC_MF_GAIN_1,   ParamData::SC_MF_FREQ_1,    ParamData::SC_MF_Q_1,

    ParamData::RATIO_STEP_2,   ParamData::COMP_MODE_2,     ParamData::SC_TYPE_2,       ParamData::SC_HW_INSERT_2,
    ParamData::SC_MF_ENGAGE_2, ParamData::DRIVE_MODE_2,    ParamData::AUTO_REL_2,      ParamData::RANGE_ENABLE_2,
    ParamData::THD_ENABLE_2,   ParamData::SC_HPF_ENGAGE_2, ParamData::SC_LPF_ENGAGE_2, ParamData::ENGAGE_2,
    ParamData::HPF_FREQ_2,     ParamData::SC_FEED_2,       ParamData::THRESHOLD_2,     ParamData::ATTACK_2,
    ParamData::RELEASE_2,      ParamData::KNEE_2,          ParamData::RATIO_FLOAT_2,   ParamData::OUTPUT_2,
    ParamData::MIX_2,          ParamData::DRIVE_VALUE_2,   ParamData::THD_2,           ParamData::WIDTH_2,
    ParamData::RANGE_VALUE_2,  ParamData::SC_HPF_FREQ_2,   ParamData::SC_LPF_FREQ_2,   ParamData::SC_MF_GAIN_2,
    ParamData::SC_MF_FREQ_2,   ParamData::SC_MF_Q_2,
};
static_assert (std::size (settingsReadOrder) == ParamData::numParams - 1);

// Where the bank that a main frame names is kept: bit 0 of byte 51.
constexpr int bankByte = 51;
constexpr uint8 bankMask = 0x01;

constexpr uint32 stateBits = 0xFF;
constexpr int stepShift = 8;
constexpr uint32 stepBits = 0xFF;
constexpr int requestShift = 16;
} // namespace

static_assert (MeterHandOver::numValues == ParamData::GR_R - ParamData::INPUT_PEAK_L + 1, "a frame carries every meter value");

TarnelHidBridge::TarnelHidBridge (TarnelPluginInstance& instanceToUse, HidSyncClock& clock)
    : instance (instanceToUse),
      params (instanceToUse.getParamsManager()),
      meterHandOver (
          [this] (const MeterHandOver::Frame& meters)
          {
              for (size_t i = 0; i < meters.size(); ++i)
                  params.setNonAutomatableParamValue (nullptr,
                                                      ParamData::INPUT_PEAK_L + static_cast<int> (i),
                                                      var (static_cast<double> (meters[i])));
          }),
      protocol (pack ({ ProtocolState::captureMainFrame, 0, 0 }))
{
    for (int i = 0; i < ParamData::numParams; ++i)
        hidParams.push_back (std::make_unique<HidAutomatableParameter> (params,
                                                                        i,
                                                                        TarnelHidFieldMap::getLambdaHidIntToFloat (i),
                                                                        TarnelHidFieldMap::getLambdaHidFloatToInt (i),
                                                                        TarnelHidFieldMap::getLambdaUpdateFrame (i),
                                                                        clock));

    // Every control but "SNAPSHOT" goes to the unit in the attach push. The object also hears the
    // current value, so the knee rule follows the instance's compressor modes from the start.
    for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
    {
        auto& hidParam = *hidParams[static_cast<size_t> (i)];
        params.addParamListener (&hidParam, i, KvParamsManager::subscribeSilently);
        const float value = params.getParamValue (i);
        hidParam.paramValueChanged (i, value);
        hidParam.markPending (value);
    }

    isConnectedParam = std::make_unique<ThreadBarierNonAutomatableParameter> (params, ParamData::IS_CONNECTED);

    paramAbParam = &makeSwitch (ParamData::PARAM_AB, clock);
    auto& channelSelected = makeSwitch (ParamData::CHANNEL_SELECTED, clock);
    auto& sidechainListen = makeSwitch (ParamData::SIDECHAIN_LISTEN, clock);
    auto& channelFocus = makeSwitch (ParamData::CHANNEL_FOCUS, clock);
    auto& linkedEngage = makeSwitch (ParamData::LINKED_ENGAGE, clock);
    auto& grZoom = makeSwitch (ParamData::GR_ZOOM, clock);
    switchOrder = { &channelSelected, &channelFocus, &sidechainListen, paramAbParam, &grZoom, &linkedEngage };
}

HidNonAutomatableParameter& TarnelHidBridge::makeSwitch (ParamData::NotAutomatableParamEnum naIndex, HidSyncClock& clock)
{
    switchParams.push_back (std::make_unique<HidNonAutomatableParameter> (params,
                                                                          naIndex,
                                                                          TarnelHidFieldMap::getNonAutomatableLambdaHidIntToFloat (naIndex),
                                                                          TarnelHidFieldMap::getNonAutomatableLambdaHidFloatToInt (naIndex),
                                                                          TarnelHidFieldMap::getNonAutomatableLambdaUpdateFrame (naIndex),
                                                                          clock));
    auto& sw = *switchParams.back();
    sw.markPending (params.getNonAutomatableParamValue (naIndex));

    // "PARAM AB" hears the current value at once: it names the active bank from the start.
    params.addNonAutomatableParamListener (&sw,
                                           naIndex,
                                           naIndex == ParamData::PARAM_AB ? KvParamsManager::notifyOnSubscribe
                                                                          : KvParamsManager::subscribeSilently);
    return sw;
}

TarnelHidBridge::~TarnelHidBridge()
{
    for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
        params.removeParamListener (hidParams[static_cast<size_t> (i)].get(), i);
    for (auto& sw : switchParams)
        params.removeNonAutomatableParamListener (sw.get(), sw->getIndex());

    switchOrder.fill (nullptr);
    paramAbParam = nullptr;
    while (! switchParams.empty())
        switchParams.pop_back();
    isConnectedParam.reset();
    while (! hidParams.empty())
        hidParams.pop_back();
}

uint32 TarnelHidBridge::pack (Protocol p) noexcept
{
    return (static_cast<uint32> (p.state) & stateBits) | ((static_cast<uint32> (p.revertStep) & stepBits) << stepShift) |
           (p.requests << requestShift);
}

TarnelHidBridge::Protocol TarnelHidBridge::unpack (uint32 word) noexcept
{
    return { static_cast<ProtocolState> (word & stateBits), static_cast<int> ((word >> stepShift) & stepBits), word >> requestShift };
}

TarnelHidBridge::ProtocolState TarnelHidBridge::getState() const noexcept
{
    return unpack (protocol.load()).state;
}

int TarnelHidBridge::getRevertStep() const noexcept
{
    return unpack (protocol.load()).revertStep;
}

void TarnelHidBridge::request (ProtocolState state, int revertStep)
{
    auto word = protocol.load();
    while (! protocol.compare_exchange_weak (word, pack ({ state, revertStep, unpack (word).requests + 1 })))
    {
    }
}

int TarnelHidBridge::getActiveSettingsType() const noexcept
{
    return paramAbParam->getLastRaw() > 0 ? TarnelHidFieldMap::settingsFrameTypeB : TarnelHidFieldMap::settingsFrameTypeA;
}

int TarnelHidBridge::capturedSettingsType() const noexcept
{
    return (initialMainFrame[bankByte] & bankMask) != 0 ? TarnelHidFieldMap::settingsFrameTypeB : TarnelHidFieldMap::settingsFrameTypeA;
}

void TarnelHidBridge::captureIfNothingSent (const Frame& f)
{
    // Frames count as the unit's own settings only while nothing has been sent to it, so a
    // freeze that comes before the capture is complete does not lose it.
    if (sentToUnit)
        return;

    const int type = TarnelHidFieldMap::getFrameType (f.data());
    if (captureStage == 0 && type == TarnelHidFieldMap::mainFrameType)
    {
        initialMainFrame = f;
        captureStage = 1;
    }
    else if (captureStage == 1 && type == capturedSettingsType())
    {
        initialSettingsFrame = f;
        captureStage = 2;
        captured.store (true);
    }
}

void TarnelHidBridge::hidDeviceReceiveCallback (const uint8* report, int length, uint8*& reply, int& replyLength)
{
    if (report == nullptr || length < frameSize)
        return;

    Frame f;
    std::copy_n (report, frameSize, f.begin());
    const int type = TarnelHidFieldMap::getFrameType (f.data());
    if (type > TarnelHidFieldMap::settingsFrameTypeB)
        return;

    const bool isMain = type == TarnelHidFieldMap::mainFrameType;
    captureIfNothingSent (f);

    const auto word = protocol.load();
    const auto current = unpack (word);
    auto next = current;
    Frame out {};
    bool send = false;

    switch (current.state)
    {
        case ProtocolState::captureMainFrame:
            if (isMain && captureStage >= 1)
                next.state = ProtocolState::captureSettingsFrame;
            break;

        case ProtocolState::captureSettingsFrame:
            if (! isMain && captureStage >= 2)
                next.state = ProtocolState::pushMainFrame;
            break;

        case ProtocolState::pushMainFrame:
            if (isMain)
            {
                out = f;
                writeSwitches (out.data());
                send = true;
                next.state = ProtocolState::pushSettingsFrame;
            }
            break;

        case ProtocolState::pushSettingsFrame:
            // The bank the switches just pushed make active; the other bank keeps what it holds.
            if (type == getActiveSettingsType())
            {
                writeHidSettingsFrame (out.data());
                send = true;
                next.state = ProtocolState::mirrorFrames;
            }
            break;

        case ProtocolState::mirrorFrames:
            if (isMain)
            {
                readHidMainFrame (f.data());
                out = f;
                send = writeSwitches (out.data());
            }
            else if (type == getActiveSettingsType())
            {
                readHidSettingsFrame (f.data(), true);
                out = f;
                send = writeHidSettingsFrame (out.data());
            }
            break;

        case ProtocolState::loadingPreset: break;

        case ProtocolState::presetMainFrame:
            if (isMain)
            {
                out = f;
                writeSwitches (out.data());
                send = true;
                next.state = ProtocolState::presetSettingsFrame;
            }
            break;

        case ProtocolState::presetSettingsFrame:
            if (type == getActiveSettingsType())
            {
                out = f;
                send = writeHidSettingsFrame (out.data());
                next.state = ProtocolState::mirrorFrames;
            }
            break;

        case ProtocolState::revertMainFrame:
            if (isMain)
            {
                if (current.revertStep == 1)
                {
                    readHidMainFrame (initialMainFrame.data());
                    out = initialMainFrame;
                    send = true;
                    next.revertStep = 2;
                }
                else
                {
                    next.revertStep = 3;
                    next.state = ProtocolState::revertSettingsFrame;
                }
            }
            break;

        case ProtocolState::revertSettingsFrame:
            if (type == capturedSettingsType())
            {
                if (current.revertStep == 3)
                {
                    readHidSettingsFrame (initialSettingsFrame.data(), false);
                    out = initialSettingsFrame;
                    writeCapturedKnees (out.data());
                    send = true;
                    next.revertStep = 4;
                }
                else
                {
                    next.revertStep = 0;
                    next.state = ProtocolState::mirrorFrames;
                }
            }
            break;
    }

    if (next.state != current.state || next.revertStep != current.revertStep)
    {
        // Fails when the message thread made a request meanwhile; its state then stands.
        auto expected = word;
        protocol.compare_exchange_strong (expected, pack (next));
    }

    if (! send)
        return;

    out[0] = static_cast<uint8> (type);
    reply[0] = 0;
    std::copy (out.begin(), out.end(), reply + 1);
    replyLength = replySize;
    sentToUnit = true;
}

void TarnelHidBridge::writeCapturedKnees (uint8* c) const
{
    // The unit takes a knee only from a frame that flags it, which a captured frame need not; the
    // captured knee is written like any knee, by the knee rule for the mode the frame restores.
    const auto writeKnee = [this, c] (int modeIndex, int kneeIndex)
    {
        if (TarnelHidFieldMap::readRaw (initialSettingsFrame.data(), modeIndex) == 0)
            TarnelHidFieldMap::getLambdaUpdateFrame (kneeIndex) (c, TarnelHidFieldMap::readRaw (initialSettingsFrame.data(), kneeIndex));
    };
    writeKnee (ParamData::COMP_MODE_1, ParamData::KNEE_1);
    writeKnee (ParamData::COMP_MODE_2, ParamData::KNEE_2);
}

bool TarnelHidBridge::writeSwitches (uint8* c)
{
    bool wrote = false;
    for (auto* sw : switchOrder)
        wrote = sw->writePending (c) || wrote;
    return wrote;
}

void TarnelHidBridge::readHidMainFrame (const uint8* g)
{
    if (std::equal (lastMainFrame.begin(), lastMainFrame.end(), g))
        return;

    for (auto* sw : switchOrder)
        sw->checkAndSendHidChanges (TarnelHidFieldMap::readSwitchRaw (g, sw->getIndex()));

    const int marker = TarnelHidFieldMap::getMeterMarker (g);
    if (marker != lastMeterMarker)
    {
        lastMeterMarker = marker;
        MeterHandOver::Frame meters;
        for (size_t i = 0; i < meters.size(); ++i)
            meters[i] = TarnelHidFieldMap::readMeter (g, ParamData::INPUT_PEAK_L + static_cast<int> (i));
        meterHandOver.push (meters);
    }

    std::copy_n (g, frameSize, lastMainFrame.begin());
}

void TarnelHidBridge::readHidSettingsFrame (const uint8* g, bool fromUnit)
{
    if (std::equal (lastSettingsFrame.begin(), lastSettingsFrame.end(), g))
        return;

    // A knee the mode keeps from the unit is still the instance's: the unit's knee does not
    // replace it. The captured frame of a revert is taken as it stands.
    for (auto index : settingsReadOrder)
        hidParams[static_cast<size_t> (index)]->checkAndSendHidChanges (TarnelHidFieldMap::readRaw (g, index),
                                                                        fromUnit && ! mayWrite (index));

    std::copy_n (g, frameSize, lastSettingsFrame.begin());
}

bool TarnelHidBridge::mayWrite (int index) const noexcept
{
    // A knee is written only while its channel's mode is "KV"; otherwise it stays pending.
    const auto kneeAllowed = [this] (int modeIndex) { return hidParams[static_cast<size_t> (modeIndex)]->getLastValue() < 0.5f; };

    if (index == ParamData::KNEE_1)
        return kneeAllowed (ParamData::COMP_MODE_1);
    if (index == ParamData::KNEE_2)
        return kneeAllowed (ParamData::COMP_MODE_2);
    return true;
}

bool TarnelHidBridge::writeHidSettingsFrame (uint8* c)
{
    bool wrote = false;
    const auto write = [&] (int index)
    {
        if (mayWrite (index))
            wrote = hidParams[static_cast<size_t> (index)]->writePending (c) || wrote;
    };

    write (ParamData::CHANNEL);
    write (ParamData::COMP_MODE_1);
    write (ParamData::COMP_MODE_2);
    for (int i = ParamData::ENGAGE_1; i < ParamData::numParams; ++i)
        if (i != ParamData::COMP_MODE_1 && i != ParamData::COMP_MODE_2)
            write (i);
    return wrote;
}

void TarnelHidBridge::beginLoadingPreset()
{
    const auto before = getState();
    request (ProtocolState::loadingPreset, 0);

    // Values still pending count as sent, so after the load only what it changed goes out. Not
    // before the attach push: there the pending values are the instance's state, and they go out
    // together with the load's changes.
    const bool attachPushDone = before != ProtocolState::captureMainFrame && before != ProtocolState::captureSettingsFrame &&
                                before != ProtocolState::pushMainFrame && before != ProtocolState::pushSettingsFrame;
    if (attachPushDone && static_cast<bool> (params.getNonAutomatableParamValue (ParamData::IS_CONNECTED)))
    {
        Frame scratch {};
        writeSwitches (scratch.data());
        writeHidSettingsFrame (scratch.data());
    }
}

void TarnelHidBridge::endLoadingPreset()
{
    request (ProtocolState::presetMainFrame, 0);
}

void TarnelHidBridge::revertHardwareSettings()
{
    if (! captured.load())
        return;
    request (ProtocolState::revertMainFrame, 1);
}

void TarnelHidBridge::hidConnectionCallback (bool connected)
{
    // Before "IS CONNECTED" turns false, which resets the meters: frames of a unit that is gone
    // must not light them again afterwards. A unit that comes back gets a new bridge.
    if (! connected)
        meterHandOver.close();

    isConnectedParam->setValue (var (connected));
    if (connected)
        return;

    // The instance's own hand-over outlives this bridge, which may be destroyed at once.
    instance.asyncNaParam.setValueAsync (var (false));
    instance.restartConnectTimer();
}
