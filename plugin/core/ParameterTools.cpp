#include "plugin/core/ParameterTools.h"

namespace ParamData
{
// The tables keep one entry per line.
// clang-format off
const char* const paramName[numParams] = {
    "SNAPSHOT",
    "CHANNEL",
    "ENGAGE 1",
    "HPF FREQ 1",
    "COMP MODE 1",
    "THRESHOLD 1",
    "RATIO STEP 1",
    "RATIO FLOAT 1",
    "ATTACK 1",
    "RELEASE 1",
    "AUTO REL 1",
    "MIX 1",
    "OUTPUT 1",
    "KNEE 1",
    "RANGE ENABLE 1",
    "RANGE VALUE 1",
    "DRIVE MODE 1",
    "DRIVE VALUE 1",
    "THD 1",
    "WIDTH 1",
    "SC TYPE 1",
    "SC FEED 1",
    "SC HW INSERT 1",
    "SC HPF ENGAGE 1",
    "SC HPF FREQ 1",
    "SC MF ENGAGE 1",
    "SC MF GAIN 1",
    "SC MF FREQ 1",
    "SC MF Q 1",
    "SC LPF ENGAGE 1",
    "SC LPF FREQ 1",
    "ENGAGE 2",
    "HPF FREQ 2",
    "COMP MODE 2",
    "THRESHOLD 2",
    "RATIO STEP 2",
    "RATIO FLOAT 2",
    "ATTACK 2",
    "RELEASE 2",
    "AUTO REL 2",
    "MIX 2",
    "OUTPUT 2",
    "KNEE 2",
    "RANGE ENABLE 2",
    "RANGE VALUE 2",
    "DRIVE MODE 2",
    "DRIVE VALUE 2",
    "THD 2",
    "WIDTH 2",
    "SC TYPE 2",
    "SC FEED 2",
    "SC HW INSERT 2",
    "SC HPF ENGAGE 2",
    "SC HPF FREQ 2",
    "SC MF ENGAGE 2",
    "SC MF GAIN 2",
    "SC MF FREQ 2",
    "SC MF Q 2",
    "SC LPF ENGAGE 2",
    "SC LPF FREQ 2",
    "THD ENABLE 1",
    "THD ENABLE 2",
};

const char* const naParamName[numNaParams] = {
    "IS CONNECTED",
    "PARAM AB",
    "CHANNEL SELECTED",
    "CHANNEL FOCUS",
    "SIDECHAIN LISTEN",
    "INPUT PEAK L",
    "INPUT PEAK R",
    "INPUT PEAK PH L",
    "INPUT PEAK PH R",
    "INPUT RMS L",
    "INPUT RMS R",
    "INPUT RMS PH L",
    "INPUT RMS PH R",
    "OUTPUT PEAK L",
    "OUTPUT PEAK R",
    "OUTPUT PEAK PH L",
    "OUTPUT PEAK PH R",
    "OUTPUT RMS L",
    "OUTPUT RMS R",
    "OUTPUT RMS PH L",
    "OUTPUT RMS PH R",
    "GR L",
    "GR R",
    "CONNECTED DEV SN",
    "SHOULD BE CONNECTED",
    "CAN UNDO",
    "CAN REDO",
    "CAN PASTE",
    "SNAPSHOT VISIBLE",
    "LINKED ENGAGE",
    "GR ZOOM",
};

namespace
{
// Minimum, maximum and step are single-precision values; defaults are doubles.
constexpr ParamInfo snapshotInfo = { Kind::choice, 0.0f, 0.0f, 0.0f, 0.0, { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32" } };
constexpr ParamInfo channelInfo = { Kind::choice, 0.0f, 0.0f, 0.0f, 0.0, { "STEREO", "M/S", "DUAL" } };
constexpr ParamInfo thdEnableInfo = { Kind::onOff, 0.0f, 0.0f, 0.0f, 1.0, {} };

// One channel's rows, ENGAGE to SC LPF FREQ: both channels have the same controls.
constexpr ParamInfo channelRows[channelOffset] = {
    { Kind::onOff, 0.0f, 0.0f, 0.0f, 1.0, {} }, // ENGAGE
    { Kind::choice, 0.0f, 0.0f, 0.0f, 0.0, { "OFF", "15Hz", "20Hz", "25Hz", "30Hz" } }, // HPF FREQ
    { Kind::choice, 0.0f, 0.0f, 0.0f, 0.0, { "KV", "RQ", "WN" } }, // COMP MODE
    { Kind::floating, -35.0f, 5.0f, 0.1f, -5.0, {} }, // THRESHOLD
    { Kind::choice, 0.0f, 0.0f, 0.0f, 2.0, { "MANUAL", "1.5:1", "2:1", "4:1" } }, // RATIO STEP
    { Kind::floating, 0.7f, 10.0f, 0.1f, 8.0, {} }, // RATIO FLOAT
    { Kind::floating, 0.1f, 250.0f, 0.1f, 30.0, {} }, // ATTACK
    { Kind::floating, 10.0f, 2000.0f, 10.0f, 250.0, {} }, // RELEASE
    { Kind::onOff, 0.0f, 0.0f, 0.0f, 0.0, {} }, // AUTO REL
    { Kind::floating, 0.0f, 100.0f, 1.0f, 100.0, {} }, // MIX
    { Kind::floating, -5.0f, 15.0f, 0.1f, 0.0, {} }, // OUTPUT
    { Kind::floating, 0.0f, 20.0f, 1.0f, 5.0, {} }, // KNEE
    { Kind::onOff, 0.0f, 0.0f, 0.0f, 0.0, {} }, // RANGE ENABLE
    { Kind::floating, 0.5f, 20.0f, 0.1f, 10.0, {} }, // RANGE VALUE
    { Kind::choice, 0.0f, 0.0f, 0.0f, 0.0, { "OFF", "ODD", "EVEN", "ODD+EVEN" } }, // DRIVE MODE
    { Kind::floating, -10.0f, 10.0f, 0.1f, -1.0, {} }, // DRIVE VALUE
    { Kind::floating, 0.0f, 100.0f, 1.0f, 0.0, {} }, // THD
    { Kind::floating, -8.0f, 8.0f, 0.1f, 0.0, {} }, // WIDTH
    { Kind::choice, 0.0f, 0.0f, 0.0f, 0.0, { "PEAK", "RMS" } }, // SC TYPE
    { Kind::choice, 0.0f, 0.0f, 0.0f, 0.0, { "FORWARD", "BACKWARD" } }, // SC FEED
    { Kind::onOff, 0.0f, 0.0f, 0.0f, 0.0, {} }, // SC HW INSERT
    { Kind::onOff, 0.0f, 0.0f, 0.0f, 1.0, {} }, // SC HPF ENGAGE
    { Kind::floating, 1.0f, 17.0f, 1.0f, 1.0, {} }, // SC HPF FREQ
    { Kind::onOff, 0.0f, 0.0f, 0.0f, 1.0, {} }, // SC MF ENGAGE
    { Kind::floating, 0.0f, 250.0f, 1.0f, 125.0, {} }, // SC MF GAIN
    { Kind::floating, 0.0f, 255.0f, 1.0f, 50.0, {} }, // SC MF FREQ
    { Kind::floating, 1.0f, 30.0f, 1.0f, 10.0, {} }, // SC MF Q
    { Kind::onOff, 0.0f, 0.0f, 0.0f, 1.0, {} }, // SC LPF ENGAGE
    { Kind::floating, 2.0f, 20.0f, 1.0f, 20.0, {} }, // SC LPF FREQ
};

constexpr std::array<ParamInfo, numParams> makeParamInfo()
{
    std::array<ParamInfo, numParams> table {};
    table[SNAPSHOT] = snapshotInfo;
    table[CHANNEL] = channelInfo;
    for (int i = 0; i < channelOffset; ++i)
    {
        table[static_cast<std::size_t> (ENGAGE_1 + i)] = channelRows[i];
        table[static_cast<std::size_t> (ENGAGE_2 + i)] = channelRows[i];
    }
    table[THD_ENABLE_1] = thdEnableInfo;
    table[THD_ENABLE_2] = thdEnableInfo;
    return table;
}
} // namespace

static_assert (ENGAGE_2 == ENGAGE_1 + channelOffset && THD_ENABLE_1 == ENGAGE_2 + channelOffset
               && THD_ENABLE_2 == numParams - 1);

const std::array<ParamInfo, numParams> paramInfo = makeParamInfo();

const NaParamInfo naParamInfo[numNaParams] = {
    { NaType::boolean, 0.0 }, // IS CONNECTED
    { NaType::integer, 0.0 }, // PARAM AB
    { NaType::integer, 0.0 }, // CHANNEL SELECTED
    { NaType::boolean, 0.0 }, // CHANNEL FOCUS
    { NaType::boolean, 0.0 }, // SIDECHAIN LISTEN
    { NaType::real, -100.0 }, // INPUT PEAK L
    { NaType::real, -100.0 }, // INPUT PEAK R
    { NaType::real, -100.0 }, // INPUT PEAK PH L
    { NaType::real, -100.0 }, // INPUT PEAK PH R
    { NaType::real, -100.0 }, // INPUT RMS L
    { NaType::real, -100.0 }, // INPUT RMS R
    { NaType::real, -100.0 }, // INPUT RMS PH L
    { NaType::real, -100.0 }, // INPUT RMS PH R
    { NaType::real, -100.0 }, // OUTPUT PEAK L
    { NaType::real, -100.0 }, // OUTPUT PEAK R
    { NaType::real, -100.0 }, // OUTPUT PEAK PH L
    { NaType::real, -100.0 }, // OUTPUT PEAK PH R
    { NaType::real, -100.0 }, // OUTPUT RMS L
    { NaType::real, -100.0 }, // OUTPUT RMS R
    { NaType::real, -100.0 }, // OUTPUT RMS PH L
    { NaType::real, -100.0 }, // OUTPUT RMS PH R
    { NaType::real, 0.0 }, // GR L
    { NaType::real, 0.0 }, // GR R
    { NaType::integer, 0.0 }, // CONNECTED DEV SN
    { NaType::boolean, 1.0 }, // SHOULD BE CONNECTED
    { NaType::boolean, 0.0 }, // CAN UNDO
    { NaType::boolean, 0.0 }, // CAN REDO
    { NaType::boolean, 0.0 }, // CAN PASTE
    { NaType::boolean, 0.0 }, // SNAPSHOT VISIBLE
    { NaType::boolean, 0.0 }, // LINKED ENGAGE
    { NaType::boolean, 0.0 }, // GR ZOOM
};
// clang-format on

int pairFirst (int pair) noexcept
{
    if (pair < 0 || pair >= numLinkedPairs)
        return -1;
    return pair == numLinkedPairs - 1 ? THD_ENABLE_1 : ENGAGE_1 + pair;
}

int pairSecond (int pair) noexcept
{
    if (pair < 0 || pair >= numLinkedPairs)
        return -1;
    return pair == numLinkedPairs - 1 ? THD_ENABLE_2 : ENGAGE_1 + pair + channelOffset;
}

int numChoices (int index) noexcept
{
    if (! isValidIndex (index))
        return 0;
    const auto& info = paramInfo[index];
    if (info.kind == Kind::onOff)
        return 2;
    if (info.kind == Kind::floating)
        return 0;
    int n = 0;
    while (n < static_cast<int> (info.choices.size()) && info.choices[static_cast<size_t> (n)] != nullptr)
        ++n;
    return n;
}

bool isValidIndex (int index) noexcept
{
    return index >= 0 && index < numParams;
}
bool isValidNaIndex (int index) noexcept
{
    return index >= 0 && index < numNaParams;
}
} // namespace ParamData
