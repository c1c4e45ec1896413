/*
 * Checks TarnelHidFieldMap, which places each parameter and switch in the unit's frames and
 * converts between hub values and raw field values. A layout table of channel-1 fields, mirrored
 * into channel 2's block by allFields, gives each field's byte and mask. Against that table the
 * tests sweep every raw value a field can hold, and every value on the hub's grid, through both
 * conversions, and check that the writers touch only their own bits and bytes. Further tests cover
 * rounding to the nearest raw value, signed fields, indices without a field, values that are not
 * numbers or do not fit, the knee's flag, the channel's two copies, the switches, and the meters,
 * serial number and type of a main frame.
 */
#include <gtest/gtest.h>

#include "kv_core/KvDawParameter.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/link/HidFieldMap.h"

#include <array>
#include <cmath>
#include <set>
#include <vector>

using namespace juce;
using Frame = std::array<uint8, TarnelHidFieldMap::frameSize>;

namespace
{
// Where each channel-1 control lives in its block: a bit field (mask), a byte or a word.
struct FieldRow
{
    // Parameter index of a channel-1 control, or CHANNEL.
    int index;
    // Byte offset from the start of a channel block.
    int blockOffset;
    int mask; // bit fields: the bits read; 0 for a byte, -1 for a word
};

// Reference layout for channel 1 that the field map has to match; channel 2 uses the same offsets
// in its own block.
const FieldRow channelOneFields[] = {
    { ParamData::CHANNEL, 0, 0x03 },
    { ParamData::ENGAGE_1, 2, 0x10 },
    { ParamData::HPF_FREQ_1, 2, 0x0e },
    { ParamData::COMP_MODE_1, 0, 0x0c },
    { ParamData::THRESHOLD_1, 4, -1 },
    { ParamData::RATIO_STEP_1, 0, 0x70 },
    { ParamData::RATIO_FLOAT_1, 10, 0 },
    { ParamData::ATTACK_1, 6, -1 },
    { ParamData::RELEASE_1, 8, 0 },
    { ParamData::AUTO_REL_1, 1, 0x04 },
    { ParamData::MIX_1, 13, 0 },
    { ParamData::OUTPUT_1, 11, -1 },
    { ParamData::KNEE_1, 9, 0 },
    { ParamData::RANGE_ENABLE_1, 1, 0x01 },
    { ParamData::RANGE_VALUE_1, 18, 0 },
    { ParamData::DRIVE_MODE_1, 1, 0x18 },
    { ParamData::DRIVE_VALUE_1, 14, -1 },
    { ParamData::THD_1, 16, 0 },
    { ParamData::WIDTH_1, 17, 0 },
    { ParamData::SC_TYPE_1, 1, 0x80 },
    { ParamData::SC_FEED_1, 2, 0x01 },
    { ParamData::SC_HW_INSERT_1, 1, 0x40 },
    { ParamData::SC_HPF_ENGAGE_1, 2, 0x40 },
    { ParamData::SC_HPF_FREQ_1, 19, 0 },
    { ParamData::SC_MF_ENGAGE_1, 1, 0x20 },
    { ParamData::SC_MF_GAIN_1, 21, 0 },
    { ParamData::SC_MF_FREQ_1, 22, 0 },
    { ParamData::SC_MF_Q_1, 23, 0 },
    { ParamData::SC_LPF_ENGAGE_1, 2, 0x20 },
    { ParamData::SC_LPF_FREQ_1, 20, 0 },
    { ParamData::THD_ENABLE_1, 2, 0x80 },
};

// Both channels: a channel-2 row is its twin's in the second block ("CHANNEL" has no twin).
struct PlacedRow
{
    int index;
    int byte;
    int mask;
};

std::vector<PlacedRow> allFields()
{
    std::vector<PlacedRow> rows;
    for (const auto& r : channelOneFields)
    {
        // The channel-1 row placed in block 1.
        rows.push_back ({ r.index, TarnelHidFieldMap::channelBlockStart1 + r.blockOffset, r.mask });
        // CHANNEL has no channel-2 twin; its writer updates both blocks itself.
        if (r.index == ParamData::CHANNEL)
            continue;
        // The twin index is the channel-1 index plus channelOffset, except for THD_ENABLE, whose
        // channel-2 index is named directly.
        const int twin = r.index == ParamData::THD_ENABLE_1 ? ParamData::THD_ENABLE_2 : r.index + ParamData::channelOffset;
        rows.push_back ({ twin, TarnelHidFieldMap::channelBlockStart2 + r.blockOffset, r.mask });
    }
    return rows;
}

// Every raw value the field can hold.
std::vector<int> rawSpace (int mask)
{
    std::vector<int> raws;
    // A word field is swept over 0-65535; a byte or bit field over 0-255.
    const int count = mask == -1 ? 65536 : 256;
    for (int r = 0; r < count; ++r)
        if (mask <= 0 || (r & ~mask) == 0)
            raws.push_back (r);
    return raws;
}

// Every value the hub can hold for the index: its snapped grid, or its choice indices.
std::vector<float> hubGrid (int index)
{
    const auto& info = ParamData::paramInfo[index];
    std::set<float> grid;
    if (info.kind == ParamData::Kind::floating)
    {
        const NormalisableRange<float> range (info.minimum, info.maximum, info.step);
        // The step count is rounded, so float error in the division cannot drop the last grid
        // point.
        const int steps = static_cast<int> (std::lround ((info.maximum - info.minimum) / info.step));
        for (int k = 0; k <= steps; ++k)
            grid.insert (
                KvDawParameter::snap (range,
                                      static_cast<float> (static_cast<double> (info.minimum) + k * static_cast<double> (info.step))));
    }
    else
    {
        // On/off parameters take two values; choice parameters take one per choice index.
        const int count = info.kind == ParamData::Kind::onOff ? 2 : ParamData::numChoices (index);
        for (int c = 0; c < count; ++c)
            grid.insert (static_cast<float> (c));
    }
    // The set drops duplicates and sorts.
    return { grid.begin(), grid.end() };
}

int readRawAt (const Frame& f, const PlacedRow& row)
{
    // Reads the field without the field map: a word high byte first, a byte as it is, and a bit
    // field masked but not shifted, so RATIO_STEP 3 reads as 0x30.
    if (row.mask == -1)
        return (f[static_cast<size_t> (row.byte)] << 8) | f[static_cast<size_t> (row.byte + 1)];
    const int b = f[static_cast<size_t> (row.byte)];
    return row.mask == 0 ? b : (b & row.mask);
}
} // namespace

TEST (HidFieldMap, EveryRawValueOfEveryFieldSurvivesConversionAndSitsWhereTheLayoutSays)
{
    for (const auto& row : allFields())
    {
        const auto toValue = TarnelHidFieldMap::getLambdaHidIntToFloat (row.index);
        const auto toRaw = TarnelHidFieldMap::getLambdaHidFloatToInt (row.index);
        const auto write = TarnelHidFieldMap::getLambdaUpdateFrame (row.index);

        // Only the first three failures per field are reported, so one broken field does not flood
        // the output.
        int failures = 0;
        for (const int raw : rawSpace (row.mask))
        {
            const float value = toValue (raw);
            // Raw to value and back must give the same raw.
            if (toRaw (value) != raw && ++failures <= 3)
                ADD_FAILURE() << ParamData::paramName[row.index] << ": raw " << raw << " -> " << value << " -> " << toRaw (value);

            // Written into a zeroed frame and read back both by the layout here and by readRaw.
            Frame frame {};
            write (frame.data(), raw);
            if ((readRawAt (frame, row) != raw || TarnelHidFieldMap::readRaw (frame.data(), row.index) != raw) && ++failures <= 3)
                ADD_FAILURE() << ParamData::paramName[row.index] << ": raw " << raw << " written as " << readRawAt (frame, row);
        }
        EXPECT_EQ (failures, 0) << ParamData::paramName[row.index];
    }
}

TEST (HidFieldMap, EveryValueTheHubCanHoldSurvivesConversionExactly)
{
    for (int index = ParamData::CHANNEL; index < ParamData::numParams; ++index)
    {
        const auto toValue = TarnelHidFieldMap::getLambdaHidIntToFloat (index);
        const auto toRaw = TarnelHidFieldMap::getLambdaHidFloatToInt (index);

        int failures = 0;
        for (const float value : hubGrid (index))
        {
            const int raw = toRaw (value);
            // The round trip must give the identical float; it is compared with != rather than
            // within a tolerance.
            if (toValue (raw) != value && ++failures <= 3)
                ADD_FAILURE() << ParamData::paramName[index] << ": " << value << " -> raw " << raw << " -> " << toValue (raw);
        }
        EXPECT_EQ (failures, 0) << ParamData::paramName[index];
    }
}

TEST (HidFieldMap, ValuesGoToTheNearestRawValue)
{
    struct Case
    {
        int index;
        float value;
        int raw;
    };
    // Grid values that a truncating single-precision conversion puts one raw step low.
    const Case cases[] = {
        { ParamData::ATTACK_1, 2.4f, 24 },       { ParamData::ATTACK_2, 2.9f, 29 },          { ParamData::ATTACK_1, 32.4f, 324 },
        { ParamData::ATTACK_1, 50.9f, 509 },     { ParamData::ATTACK_1, 250.0f, 2500 },      { ParamData::THRESHOLD_1, -1.5f, 65521 },
        { ParamData::THRESHOLD_2, 0.0f, 0 },     { ParamData::THRESHOLD_1, -35.0f, 65186 },  { ParamData::WIDTH_1, -8.0f, 176 },
        { ParamData::WIDTH_2, 8.0f, 80 },        { ParamData::RELEASE_1, 2000.0f, 200 },     { ParamData::SC_LPF_FREQ_1, 2.0f, 0 },
        { ParamData::SC_LPF_FREQ_2, 20.0f, 18 }, { ParamData::RATIO_FLOAT_1, 0.7f, 7 },      { ParamData::RANGE_VALUE_1, 0.5f, 5 },
        { ParamData::OUTPUT_1, -5.0f, 65486 },   { ParamData::DRIVE_VALUE_2, -1.0f, 65526 }, { ParamData::HPF_FREQ_1, 4.0f, 8 },
        { ParamData::COMP_MODE_2, 2.0f, 8 },     { ParamData::RATIO_STEP_1, 3.0f, 0x30 },    { ParamData::DRIVE_MODE_1, 3.0f, 0x18 },
        { ParamData::ENGAGE_1, 1.0f, 16 },       { ParamData::SC_TYPE_2, 1.0f, 128 },        { ParamData::THD_ENABLE_2, 1.0f, 128 },
        { ParamData::CHANNEL, 2.0f, 2 },
    };
    for (const auto& c : cases)
    {
        // The value the hub stores for this grid point, not the nearest float to the decimal.
        const auto& info = ParamData::paramInfo[c.index];
        // Floating values go through snap so the conversion sees the stored float; for example,
        // 2.4f for ATTACK_1 must give 24, not 23.
        const float stored =
            info.kind == ParamData::Kind::floating ? KvDawParameter::snap ({ info.minimum, info.maximum, info.step }, c.value) : c.value;
        EXPECT_EQ (TarnelHidFieldMap::getLambdaHidFloatToInt (c.index) (stored), c.raw) << ParamData::paramName[c.index] << " " << c.value;
    }
}

TEST (HidFieldMap, SignedFieldsDecodeAroundTheirMidpoint)
{
    struct Case
    {
        int index;
        int raw;
        float value;
    };
    // Signed words count tenths in two's complement: 65521 is 65536 - 15, so -1.5, and the
    // midpoint 32768 decodes as +3276.8. WIDTH does the same in a byte: 176 - 256 = -80, so -8.0.
    // Bit fields are shifted down, so RATIO_STEP 0x70 gives 7 and HPF_FREQ 0x0e gives 7.
    const Case cases[] = {
        { ParamData::THRESHOLD_1, 65521, -1.5f }, { ParamData::THRESHOLD_1, 32768, 3276.8f }, { ParamData::THRESHOLD_2, 32769, -3276.7f },
        { ParamData::WIDTH_1, 128, 12.8f },       { ParamData::WIDTH_2, 129, -12.7f },        { ParamData::WIDTH_1, 176, -8.0f },
        { ParamData::RELEASE_1, 200, 2000.0f },   { ParamData::SC_LPF_FREQ_1, 0, 2.0f },      { ParamData::SC_LPF_FREQ_2, 18, 20.0f },
        { ParamData::RATIO_STEP_1, 0x70, 7.0f },  { ParamData::HPF_FREQ_2, 0x0e, 7.0f },      { ParamData::SC_FEED_1, 1, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (TarnelHidFieldMap::getLambdaHidIntToFloat (c.index) (c.raw), c.value)
            << ParamData::paramName[c.index] << " " << c.raw;
}

TEST (HidFieldMap, IndicesWithoutAFieldConvertToNothingAndWriteNothing)
{
    // SNAPSHOT, one past the last index, and -1 all lack a field.
    for (const int index : { static_cast<int> (ParamData::SNAPSHOT), ParamData::numParams, -1 })
    {
        Frame frame;
        // A frame filled with 0x5a, so any write shows.
        frame.fill (0x5a);
        const auto before = frame;

        // -1.0f and -1 are the no-value results.
        EXPECT_EQ (TarnelHidFieldMap::getLambdaHidIntToFloat (index) (12), -1.0f) << index;
        EXPECT_EQ (TarnelHidFieldMap::getLambdaHidFloatToInt (index) (3.0f), -1) << index;
        TarnelHidFieldMap::getLambdaUpdateFrame (index) (frame.data(), 0xff);
        EXPECT_EQ (frame, before) << index;
        EXPECT_EQ (TarnelHidFieldMap::readRaw (frame.data(), index), -1) << index;
        EXPECT_FALSE (TarnelHidFieldMap::hasField (index)) << index;
    }
}

TEST (HidFieldMap, ValuesThatAreNotNumbersOrDoNotFitAreNeverWrittenAsGarbage)
{
    const float nan = std::nanf ("");
    // NaN gives the no-value -1 rather than a raw number.
    EXPECT_EQ (TarnelHidFieldMap::getLambdaHidFloatToInt (ParamData::THRESHOLD_1) (nan), -1);
    EXPECT_EQ (TarnelHidFieldMap::getLambdaHidFloatToInt (ParamData::ENGAGE_1) (nan), -1);
    // Values that do not fit clamp to the field's range: 255 and 0 for a byte, 65535 for a word.
    EXPECT_EQ (TarnelHidFieldMap::getLambdaHidFloatToInt (ParamData::MIX_1) (1.0e9f), 255);
    EXPECT_EQ (TarnelHidFieldMap::getLambdaHidFloatToInt (ParamData::MIX_1) (-4.0f), 0);
    EXPECT_EQ (TarnelHidFieldMap::getLambdaHidFloatToInt (ParamData::ATTACK_1) (std::numeric_limits<float>::infinity()), 65535);
    // HPF_FREQ 9 does not fit in bits 1-3, so it clamps to 7, shifted to 0x0e.
    EXPECT_EQ (TarnelHidFieldMap::getLambdaHidFloatToInt (ParamData::HPF_FREQ_1) (9.0f), 0x0e) << "kept inside bits 1-3";

    Frame frame {};
    // The no-value -1 writes nothing.
    TarnelHidFieldMap::getLambdaUpdateFrame (ParamData::HPF_FREQ_1) (frame.data(), -1);
    EXPECT_EQ (frame, Frame {}) << "no value writes nothing";
}

TEST (HidFieldMap, BitFieldWritersKeepTheirNeighbours)
{
    Frame frame;
    frame.fill (0xff);
    // RATIO_STEP lives in bits 4-7 of block byte 0, which is frame byte 1.
    TarnelHidFieldMap::getLambdaUpdateFrame (ParamData::RATIO_STEP_1) (frame.data(), 0x30);
    EXPECT_EQ (frame[1], 0x3f) << "bits 4-7 replaced, bits 0-3 kept";
    EXPECT_EQ (TarnelHidFieldMap::readRaw (frame.data(), ParamData::RATIO_STEP_1), 0x30);

    frame.fill (0xff);
    // With every bit set, the read gives 7, since the mask is 0x70.
    EXPECT_EQ (TarnelHidFieldMap::getLambdaHidIntToFloat (ParamData::RATIO_STEP_1) (
                   TarnelHidFieldMap::readRaw (frame.data(), ParamData::RATIO_STEP_1)),
               7.0f)
        << "bit 7 is not read";

    // For each bit field, writing 0 into an all-ones frame must clear its bits and nothing else.
    for (const auto& row : allFields())
    {
        if (row.mask <= 0)
            continue;
        Frame bits;
        bits.fill (0xff);
        TarnelHidFieldMap::getLambdaUpdateFrame (row.index) (bits.data(), 0);
        Frame expected;
        expected.fill (0xff);
        // RATIO_STEP's writer clears the whole high nibble, 0xf0, although its reader masks 0x70.
        const int cleared = row.index == ParamData::RATIO_STEP_1 || row.index == ParamData::RATIO_STEP_2 ? 0xf0 : row.mask;
        expected[static_cast<size_t> (row.byte)] = static_cast<uint8> (0xff & ~cleared);
        // CHANNEL also clears bits 0-1 of block 2's first byte.
        if (row.index == ParamData::CHANNEL)
            expected[TarnelHidFieldMap::channelBlockStart2] = 0xfc;
        EXPECT_EQ (bits, expected) << ParamData::paramName[row.index];
    }
}

TEST (HidFieldMap, KneeAndChannelWritersTouchTheirExtraBytes)
{
    Frame frame {};
    // 0x81 in block byte +1 shows that the knee's flag writer keeps the other bits.
    frame[2] = 0x81;
    TarnelHidFieldMap::getLambdaUpdateFrame (ParamData::KNEE_1) (frame.data(), 12);
    EXPECT_EQ (frame[10], 12);
    EXPECT_EQ (frame[2], 0x83) << "flag bit 1 of block byte +1 set, the rest kept";

    Frame second {};
    // Channel 2's knee goes to byte 42 and its flag to byte 34, block 2's start of 33 plus offsets
    // 9 and 1.
    TarnelHidFieldMap::getLambdaUpdateFrame (ParamData::KNEE_2) (second.data(), 20);
    Frame expected {};
    expected[42] = 20;
    expected[34] = 0x02;
    EXPECT_EQ (second, expected);

    Frame channel;
    channel.fill (0xa4);
    // CHANNEL 2 sets bits 0-1 in both blocks, turning 0xa4 into 0xa6 at bytes 1 and 33.
    TarnelHidFieldMap::getLambdaUpdateFrame (ParamData::CHANNEL) (channel.data(), 2);
    Frame channelExpected;
    channelExpected.fill (0xa4);
    channelExpected[1] = 0xa6;
    channelExpected[33] = 0xa6;
    EXPECT_EQ (channel, channelExpected) << "bits 0-1 of both blocks and nothing else";

    Frame channelTwo {};
    // Only block 2 holds a channel value here, and the read takes block 1.
    channelTwo[33] = 0x01;
    EXPECT_EQ (TarnelHidFieldMap::readRaw (channelTwo.data(), ParamData::CHANNEL), 0) << "read from block 1 only";
}

TEST (HidFieldMap, ChannelTwoWritesStayInsideTheSecondBlock)
{
    // Sweeps the channel-2 indices; THD_ENABLE_1 falls inside this range and is skipped.
    for (int index = ParamData::ENGAGE_2; index <= ParamData::THD_ENABLE_2; ++index)
    {
        if (index == ParamData::THD_ENABLE_1)
            continue;
        Frame frame {};
        // 0xffff asks each writer to set as many bits as it holds.
        TarnelHidFieldMap::getLambdaUpdateFrame (index) (frame.data(), 0xffff);
        for (size_t b = 0; b < frame.size(); ++b)
        {
            // Block 2 spans bytes 33 to 56, offsets 0 to 23 from its start.
            const bool insideBlockTwo = b >= 33 && b <= 56;
            EXPECT_TRUE (frame[b] == 0 || insideBlockTwo) << ParamData::paramName[index] << " wrote byte " << b;
        }
    }
}

TEST (HidFieldMap, SwitchesConvertAndSitInTheirBits)
{
    struct Case
    {
        ParamData::NotAutomatableParamEnum index;
        int byte;
        int mask;
        bool decodesToInt;
    };
    const Case cases[] = {
        { ParamData::PARAM_AB, 51, 0x01, true },       { ParamData::CHANNEL_SELECTED, 51, 0x02, true },
        { ParamData::CHANNEL_FOCUS, 52, 0x08, false }, { ParamData::SIDECHAIN_LISTEN, 52, 0x10, false },
        { ParamData::GR_ZOOM, 60, 0x01, false },       { ParamData::LINKED_ENGAGE, 61, 0x01, false },
    };
    for (const auto& c : cases)
    {
        const auto toVar = TarnelHidFieldMap::getNonAutomatableLambdaHidIntToFloat (c.index);
        const auto toRaw = TarnelHidFieldMap::getNonAutomatableLambdaHidFloatToInt (c.index);
        const auto write = TarnelHidFieldMap::getNonAutomatableLambdaUpdateFrame (c.index);
        const char* name = ParamData::naParamName[c.index];

        EXPECT_TRUE (TarnelHidFieldMap::isSwitch (c.index)) << name;
        // PARAM_AB and CHANNEL_SELECTED decode to int; the others decode to bool.
        EXPECT_EQ (toVar (c.mask).isInt(), c.decodesToInt) << name;
        EXPECT_EQ (toVar (c.mask).isBool(), ! c.decodesToInt) << name;
        EXPECT_EQ (static_cast<int> (toVar (c.mask)), 1) << name;
        EXPECT_EQ (static_cast<int> (toVar (0)), 0) << name;
        // A set switch converts to its mask, unshifted.
        EXPECT_EQ (toRaw (var (1.0)), c.mask) << name;
        EXPECT_EQ (toRaw (var (1)), c.mask) << name;
        EXPECT_EQ (toRaw (var (0.0)), 0) << name;

        Frame frame;
        frame.fill (0xff);
        // Writing 0 into an all-ones frame clears only the switch's bits.
        write (frame.data(), 0);
        Frame expected;
        expected.fill (0xff);
        expected[static_cast<size_t> (c.byte)] = static_cast<uint8> (0xff & ~c.mask);
        EXPECT_EQ (frame, expected) << name;
        EXPECT_EQ (TarnelHidFieldMap::readSwitchRaw (frame.data(), c.index), 0) << name;
        write (frame.data(), c.mask);
        EXPECT_EQ (TarnelHidFieldMap::readSwitchRaw (frame.data(), c.index), c.mask) << name;
    }

    // Only an integer reading of exactly 1 selects the second channel or the focus.
    const auto selected = TarnelHidFieldMap::getNonAutomatableLambdaHidFloatToInt (ParamData::CHANNEL_SELECTED);
    EXPECT_EQ (selected (var (2)), 0);
    EXPECT_EQ (selected (var (1.7)), 2);
    EXPECT_EQ (selected (var (true)), 2);
    const auto listen = TarnelHidFieldMap::getNonAutomatableLambdaHidFloatToInt (ParamData::SIDECHAIN_LISTEN);
    EXPECT_EQ (listen (var (2)), 16) << "any true reading";

    // IS_CONNECTED, GR_L and CAN_UNDO are not switches: they give no raw value and write nothing.
    EXPECT_FALSE (TarnelHidFieldMap::isSwitch (ParamData::IS_CONNECTED));
    EXPECT_EQ (TarnelHidFieldMap::getNonAutomatableLambdaHidFloatToInt (ParamData::GR_L) (var (1)), -1);
    Frame untouched {};
    TarnelHidFieldMap::getNonAutomatableLambdaUpdateFrame (ParamData::CAN_UNDO) (untouched.data(), 0xff);
    EXPECT_EQ (untouched, Frame {});
}

TEST (HidFieldMap, MainFramesCarryMetersSerialAndType)
{
    Frame frame {};
    // 0xf0 holds type 0 in the low nibble; the marker reads the byte as the signed value -16.
    frame[0] = 0xf0;
    // The serial number is the word in bytes 1-2, high byte first.
    frame[1] = 0x12;
    frame[2] = 0x34;
    // Word position of each meter, in order from INPUT_PEAK_L to GR_R.
    const int offsets[] = { 12, 14, 16, 18, 20, 22, 24, 26, 29, 31, 33, 35, 37, 39, 41, 43, 46, 48 };
    for (int m = 0; m < TarnelHidFieldMap::numMeters; ++m)
    {
        const int word = (m + 1) * 10; // meter m reads (m + 1) dB
        frame[static_cast<size_t> (offsets[m])] = static_cast<uint8> (word >> 8);
        frame[static_cast<size_t> (offsets[m] + 1)] = static_cast<uint8> (word & 0xff);
    }

    EXPECT_EQ (TarnelHidFieldMap::getFrameType (frame.data()), TarnelHidFieldMap::mainFrameType);
    EXPECT_EQ (TarnelHidFieldMap::getMeterMarker (frame.data()), -16);
    EXPECT_EQ (TarnelHidFieldMap::getSerialNumber (frame.data()), 0x1234);
    for (int na = ParamData::INPUT_PEAK_L; na <= ParamData::GR_R; ++na)
        EXPECT_FLOAT_EQ (TarnelHidFieldMap::readMeter (frame.data(), na), static_cast<float> (na - ParamData::INPUT_PEAK_L + 1))
            << ParamData::naParamName[na];

    // Meters are signed tenths of a dB: 0xffff is -1 tenth, so -0.1, and 0x0001 is 0.1.
    frame[46] = 0xff;
    frame[47] = 0xff;
    frame[48] = 0x00;
    frame[49] = 0x01;
    EXPECT_FLOAT_EQ (TarnelHidFieldMap::readMeter (frame.data(), ParamData::GR_L), -0.1f);
    EXPECT_FLOAT_EQ (TarnelHidFieldMap::readMeter (frame.data(), ParamData::GR_R), 0.1f);
    // An index that is not a meter reads 0 and has position -1.
    EXPECT_EQ (TarnelHidFieldMap::readMeter (frame.data(), ParamData::PARAM_AB), 0.0f);
    EXPECT_EQ (TarnelHidFieldMap::meterPosition (ParamData::CONNECTED_DEV_SN), -1);
}
