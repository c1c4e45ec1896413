#pragma once

#include "kv_core/HidFieldConverters.h"
#include "plugin/core/ParameterTools.h"

#include <array>

// Where every control, switch and meter of the unit lives in its 64-byte frames, and how a field's
// raw integer converts to the value the hub keeps and back. Pure functions of their arguments; the
// frame bridge and the synchronised parameters use them.
//
// Frames: byte 0 is the type byte (low four bits: 0 main frame, 1 settings of bank A, 2 settings
// of bank B); multi-byte fields are big-endian. A settings frame holds the channel-1 block at
// bytes 1..24 and the channel-2 block at bytes 33..56; "CHANNEL" is read from block 1 and written
// into both. A raw value is the field as found in the frame: for a bit field the byte ANDed with
// the field's mask (not shifted), for a byte 0..255, for a word 0..65535.
//
// Conversions are exact: value -> raw gives the nearest raw value, and raw -> value gives the very
// value the hub stores for that raw (its grid value), so raw -> value -> raw is the identity over
// the whole field and value -> raw -> value over every value the hub can hold. A value that is not
// a number converts to -1 ("no value"); a value outside what the field can hold is limited to it.
class TarnelHidFieldMap
{
public:
    static constexpr int frameSize = 64;
    static constexpr int mainFrameType = 0;
    static constexpr int settingsFrameTypeA = 1;
    static constexpr int settingsFrameTypeB = 2;
    static constexpr int channelBlockStart1 = 1;
    static constexpr int channelBlockStart2 = 33;
    static constexpr int channelBlockSize = 24;
    static constexpr int serialNumberOffset = 1;

    // The six switches of main frames and the 18 meter values, in frame order.
    static constexpr std::array<ParamData::NotAutomatableParamEnum, 6> switches { ParamData::PARAM_AB,      ParamData::CHANNEL_SELECTED,
                                                                                  ParamData::CHANNEL_FOCUS, ParamData::SIDECHAIN_LISTEN,
                                                                                  ParamData::LINKED_ENGAGE, ParamData::GR_ZOOM };
    static constexpr int numMeters = 18;

    static int getFrameType (const juce::uint8* frame) noexcept { return frame[0] & 0x0f; }
    // The whole type byte as a signed number: a main frame's meter sample marker.
    static int getMeterMarker (const juce::uint8* frame) noexcept { return static_cast<juce::int8> (frame[0]); }
    static int getSerialNumber (const juce::uint8* frame) noexcept;

    // Settings frames. True for the automatable indices 1..61 that have a field.
    static bool hasField (int index) noexcept;
    // The raw value of the index's field; -1 for an index without one.
    static int readRaw (const juce::uint8* frame, int index) noexcept;

    // Main frames.
    static bool isSwitch (int naIndex) noexcept;
    // The switch's masked bit; -1 for a value that is not a switch.
    static int readSwitchRaw (const juce::uint8* frame, int naIndex) noexcept;
    // The meter's index among the 18 meter values, or -1.
    static int meterPosition (int naIndex) noexcept;
    // The meter value (a signed number of tenths); 0 for a value that is not a meter.
    static float readMeter (const juce::uint8* frame, int naIndex) noexcept;

    // Converters of an automatable index. Index 0 and every index outside 1..61 get raw -> value
    // -1.0, value -> raw -1 and a writer that leaves the frame alone. A channel-2 index converts
    // like its channel-1 twin and writes into its own block. A writer touches only its field's
    // bits, except the "KNEE" writer (which also sets the flag bit 1 of block byte +1) and the
    // "CHANNEL" writer (both blocks).
    static juce::HidIntToFloat getLambdaHidIntToFloat (int index);
    static juce::HidFloatToInt getLambdaHidFloatToInt (int index);
    static juce::HidUpdateFrame getLambdaUpdateFrame (int index);

    // Converters of a switch (main frame), value as a var: "PARAM AB" and "CHANNEL SELECTED" decode
    // to an int 0 or 1, the others to a bool. Any other index gets var -> raw -1, raw -> var -1 and
    // a writer that leaves the frame alone.
    static juce::HidIntToVar getNonAutomatableLambdaHidIntToFloat (int naIndex);
    static juce::HidVarToInt getNonAutomatableLambdaHidFloatToInt (int naIndex);
    static juce::HidUpdateFrame getNonAutomatableLambdaUpdateFrame (int naIndex);
};
