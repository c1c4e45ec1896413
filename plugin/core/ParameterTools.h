#pragma once

#include <array>
#include <cstddef>

// The vocabulary of values: every automatable and non-automatable index with its name, kind,
// range, step, default and choice texts. Indices are fixed when an instance is built and are used
// as plain integers by the hub, the host parameters, the saved state, the linkers and the unit link.
namespace ParamData
{
constexpr int numParams = 62;
constexpr int numNaParams = 31;
constexpr int numSnapshots = 32;
constexpr int channelOffset = 29; // a channel-2 index is its channel-1 twin plus this
constexpr int numLinkedPairs = 30;

enum ParamEnum : int
{
    SNAPSHOT = 0,
    CHANNEL = 1,
    ENGAGE_1 = 2,
    HPF_FREQ_1,
    COMP_MODE_1,
    THRESHOLD_1,
    RATIO_STEP_1,
    RATIO_FLOAT_1,
    ATTACK_1,
    RELEASE_1,
    AUTO_REL_1,
    MIX_1,
    OUTPUT_1,
    KNEE_1,
    RANGE_ENABLE_1,
    RANGE_VALUE_1,
    DRIVE_MODE_1,
    DRIVE_VALUE_1,
    THD_1,
    WIDTH_1,
    SC_TYPE_1,
    SC_FEED_1,
    SC_HW_INSERT_1,
    SC_HPF_ENGAGE_1,
    SC_HPF_FREQ_1,
    SC_MF_ENGAGE_1,
    SC_MF_GAIN_1,
    SC_MF_FREQ_1,
    SC_MF_Q_1,
    SC_LPF_ENGAGE_1,
    SC_LPF_FREQ_1, // 30
    ENGAGE_2,      // 31
    HPF_FREQ_2,
    COMP_MODE_2,
    THRESHOLD_2,
    RATIO_STEP_2,
    RATIO_FLOAT_2,
    ATTACK_2,
    RELEASE_2,
    AUTO_REL_2,
    MIX_2,
    OUTPUT_2,
    KNEE_2,
    RANGE_ENABLE_2,
    RANGE_VALUE_2,
    DRIVE_MODE_2,
    DRIVE_VALUE_2,
    THD_2,
    WIDTH_2,
    SC_TYPE_2,
    SC_FEED_2,
    SC_HW_INSERT_2,
    SC_HPF_ENGAGE_2,
    SC_HPF_FREQ_2,
    SC_MF_ENGAGE_2,
    SC_MF_GAIN_2,
    SC_MF_FREQ_2,
    SC_MF_Q_2,
    SC_LPF_ENGAGE_2,
    SC_LPF_FREQ_2, // 59
    THD_ENABLE_1,  // 60
    THD_ENABLE_2   // 61
};

enum NotAutomatableParamEnum : int
{
    IS_CONNECTED = 0,
    PARAM_AB,
    CHANNEL_SELECTED,
    CHANNEL_FOCUS,
    SIDECHAIN_LISTEN,
    INPUT_PEAK_L,
    INPUT_PEAK_R,
    INPUT_PEAK_PH_L,
    INPUT_PEAK_PH_R,
    INPUT_RMS_L,
    INPUT_RMS_R,
    INPUT_RMS_PH_L,
    INPUT_RMS_PH_R,
    OUTPUT_PEAK_L,
    OUTPUT_PEAK_R,
    OUTPUT_PEAK_PH_L,
    OUTPUT_PEAK_PH_R,
    OUTPUT_RMS_L,
    OUTPUT_RMS_R,
    OUTPUT_RMS_PH_L,
    OUTPUT_RMS_PH_R,
    GR_L,
    GR_R,
    CONNECTED_DEV_SN,
    SHOULD_BE_CONNECTED,
    CAN_UNDO,
    CAN_REDO,
    CAN_PASTE,
    SNAPSHOT_VISIBLE,
    LINKED_ENGAGE,
    GR_ZOOM
};

enum class Kind
{
    floating,
    choice,
    onOff
};

enum class NaType
{
    boolean,
    integer,
    real
};

struct ParamInfo
{
    Kind kind;
    float minimum; // float kind only
    float maximum; // float kind only
    float step;    // float kind only
    double defaultValue;
    std::array<const char*, 32> choices; // choice kind: texts in index order, then null
};

struct NaParamInfo
{
    NaType type;
    double initialValue;
};

extern const char* const paramName[numParams];
extern const char* const naParamName[numNaParams];
extern const std::array<ParamInfo, numParams> paramInfo;
extern const NaParamInfo naParamInfo[numNaParams];

// The linked pairs in their order: (2, 31), (3, 32) ... (30, 59), then (60, 61).
int pairFirst (int pair) noexcept;
int pairSecond (int pair) noexcept;

int numChoices (int index) noexcept;
bool isValidIndex (int index) noexcept;
bool isValidNaIndex (int index) noexcept;
} // namespace ParamData
