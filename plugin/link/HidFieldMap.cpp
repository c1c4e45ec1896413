/*
 * Describes each automatable parameter as a field of a settings frame, using width, mask, coding,
 * decimal exponent and offset. From these descriptions it builds converters between raw frame
 * values and hub values, and it also reads the switches and meters of main frames. Channel-2
 * indices reuse the layout of their channel-1 twin, moved into the second block. placedFields
 * caches that placement per index for the frame reader. The converters fit together: a writer
 * takes the raw value that value-to-raw produces, and raw-to-value snaps onto the parameter's
 * grid, so the round trips come back unchanged.
 */
#include "plugin/link/HidFieldMap.h"

#include "kv_core/KvDawParameter.h"

#include <cmath>

using namespace juce;

namespace
{
enum class Width
{
    // Marks an index with no field; readers then give -1 or 0, and writers leave the frame alone.
    none,
    bits,
    byte,
    word
};

// How the field's content becomes a whole number of the control's units.
enum class Coding
{
    plain,   // the content itself
    flag,    // 1 when any bit of the mask is set
    shifted, // the masked bits shifted down
    signed8, // two's complement byte, 128 still positive
    signed16 // two's complement word, 32768 still positive
};

// A default-constructed Field has width none, which is how channelOneField reports an index
// without a layout.
struct Field
{
    Width width = Width::none;
    int blockOffset = 0;
    uint8 mask = 0; // bit fields: the bits read
    uint8 keep = 0; // bit fields: the bits a write leaves as they were
    Coding coding = Coding::plain;
    int exponent = 0; // value = number x 10^exponent + offset
    int offset = 0;
};

constexpr Field bits (int blockOffset, uint8 mask, uint8 keep, Coding coding)
{
    // Bit fields carry no exponent or offset, so the decoded number is the hub value itself.
    return { Width::bits, blockOffset, mask, keep, coding, 0, 0 };
}

constexpr Field byteField (int blockOffset, Coding coding = Coding::plain, int exponent = 0, int offset = 0)
{
    return { Width::byte, blockOffset, 0, 0, coding, exponent, offset };
}

constexpr Field wordField (int blockOffset, Coding coding = Coding::plain, int exponent = 0)
{
    return { Width::word, blockOffset, 0, 0, coding, exponent, 0 };
}

// The channel-1 layout; channel 2 uses the same fields in its own block.
Field channelOneField (int index)
{
    using namespace ParamData;
    // Each case gives a byte inside the block: ENGAGE_1 at block offset 2 lies in frame byte 3,
    // and ENGAGE_2 in byte 35.
    switch (index)
    {
        case CHANNEL: return bits (0, 0x03, 0xfc, Coding::plain);
        case ENGAGE_1: return bits (2, 0x10, 0xef, Coding::flag);
        case HPF_FREQ_1: return bits (2, 0x0e, 0xf1, Coding::shifted);
        case COMP_MODE_1: return bits (0, 0x0c, 0xf3, Coding::shifted);
        case THRESHOLD_1: return wordField (4, Coding::signed16, -1);
        case RATIO_STEP_1: return bits (0, 0x70, 0x0f, Coding::shifted); // a write replaces bits 4-7
        case RATIO_FLOAT_1: return byteField (10, Coding::plain, -1);
        case ATTACK_1: return wordField (6, Coding::plain, -1);
        case RELEASE_1: return byteField (8, Coding::plain, 1);
        case AUTO_REL_1: return bits (1, 0x04, 0xfb, Coding::flag);
        case MIX_1: return byteField (13);
        case OUTPUT_1: return wordField (11, Coding::signed16, -1);
        case KNEE_1: return byteField (9);
        case RANGE_ENABLE_1: return bits (1, 0x01, 0xfe, Coding::flag);
        case RANGE_VALUE_1: return byteField (18, Coding::plain, -1);
        case DRIVE_MODE_1: return bits (1, 0x18, 0xe7, Coding::shifted);
        case DRIVE_VALUE_1: return wordField (14, Coding::signed16, -1);
        case THD_1: return byteField (16);
        case WIDTH_1: return byteField (17, Coding::signed8, -1);
        case SC_TYPE_1: return bits (1, 0x80, 0x7f, Coding::flag);
        case SC_FEED_1: return bits (2, 0x01, 0xfe, Coding::flag);
        case SC_HW_INSERT_1: return bits (1, 0x40, 0xbf, Coding::flag);
        case SC_HPF_ENGAGE_1: return bits (2, 0x40, 0xbf, Coding::flag);
        case SC_HPF_FREQ_1: return byteField (19);
        case SC_MF_ENGAGE_1: return bits (1, 0x20, 0xdf, Coding::flag);
        case SC_MF_GAIN_1: return byteField (21);
        case SC_MF_FREQ_1: return byteField (22);
        case SC_MF_Q_1: return byteField (23);
        case SC_LPF_ENGAGE_1: return bits (2, 0x20, 0xdf, Coding::flag);
        // The offset of 2 shifts the whole range: raw 0 reads as 2, and value 2 writes as raw 0.
        case SC_LPF_FREQ_1: return byteField (20, Coding::plain, 0, 2);
        case THD_ENABLE_1: return bits (2, 0x80, 0x7f, Coding::flag);
        // Any index not listed gets the default none field.
        default: return {};
    }
}

bool isChannelTwo (int index) noexcept
{
    // THD_ENABLE_2 lies outside the contiguous ENGAGE_2..SC_LPF_FREQ_2 run, so it is tested on its
    // own.
    return (index >= ParamData::ENGAGE_2 && index <= ParamData::SC_LPF_FREQ_2) || index == ParamData::THD_ENABLE_2;
}

int channelOneTwin (int index) noexcept
{
    // THD_ENABLE_2 is paired by name instead of by subtracting channelOffset.
    if (index == ParamData::THD_ENABLE_2)
        return ParamData::THD_ENABLE_1;
    return isChannelTwo (index) ? index - ParamData::channelOffset : index;
}

// A field with its absolute byte in a settings frame.
struct PlacedField
{
    Field field;
    int byte = 0;
};

PlacedField placeField (int index)
{
    if (! ParamData::isValidIndex (index))
        return {};
    const auto field = channelOneField (channelOneTwin (index));
    // Channel-2 fields land 32 bytes later: RELEASE_1 at block offset 8 is frame byte 9, and
    // RELEASE_2 is frame byte 41.
    const int block = isChannelTwo (index) ? TarnelHidFieldMap::channelBlockStart2 : TarnelHidFieldMap::channelBlockStart1;
    return { field, block + field.blockOffset };
}

// Looked up once per index, since the settings-frame reader runs for every field of every frame.
const std::array<PlacedField, ParamData::numParams>& placedFields()
{
    // Built once on first use; initialisation of a function-local static is thread-safe in C++11,
    // so concurrent first calls share one table.
    static const auto table = []
    {
        std::array<PlacedField, ParamData::numParams> t {};
        for (int i = 0; i < ParamData::numParams; ++i)
            t[static_cast<size_t> (i)] = placeField (i);
        return t;
    }();
    return table;
}

int readField (const uint8* frame, const PlacedField& p) noexcept
{
    switch (p.field.width)
    {
        // A bit field comes back masked but not shifted, which is the raw form the writers take.
        case Width::bits: return frame[p.byte] & p.field.mask;
        case Width::byte: return frame[p.byte];
        // Big-endian: bytes 0x01 0x2c give 300.
        case Width::word: return (frame[p.byte] << 8) | frame[p.byte + 1];
        case Width::none: break;
    }
    // -1 for a none field, the same no-value mark the converters use.
    return -1;
}

int lowestSetBit (uint8 mask) noexcept
{
    int shift = 0;
    // For mask 0x70 the loop stops at 4.
    while (shift < 8 && (mask & (1 << shift)) == 0)
        ++shift;
    return shift;
}

// The whole number a raw value stands for, and the limits of the numbers the field can hold.
int rawToNumber (const Field& f, int raw) noexcept
{
    switch (f.width)
    {
        // Masking first keeps stray bits outside the field out of the number.
        case Width::bits: raw &= f.mask; break;
        case Width::byte: raw &= 0xff; break;
        case Width::word: raw &= 0xffff; break;
        case Width::none: return 0;
    }

    switch (f.coding)
    {
        case Coding::plain: return raw;
        case Coding::flag: return raw != 0 ? 1 : 0;
        case Coding::shifted: return raw >> lowestSetBit (f.mask);
        // Bytes 129..255 become -127..-1, so 0xff reads as -1 and 0x80 as +128; this matches the
        // -127..128 limits of numberLimits.
        case Coding::signed8: return raw > 128 ? raw - 256 : raw;
        // Example: 0xfc18 (64536) reads as -1000, which THRESHOLD_1's exponent of -1 turns into
        // -100.0.
        case Coding::signed16: return raw > 32768 ? raw - 65536 : raw;
    }
    return raw;
}

int numberToRaw (const Field& f, int number) noexcept
{
    switch (f.coding)
    {
        case Coding::plain: return number;
        case Coding::flag: return number != 0 ? f.mask : 0;
        // Shifting back up restores the masked, unshifted raw form: 3 in mask 0x0c gives 0x0c.
        case Coding::shifted: return number << lowestSetBit (f.mask);
        // Negative numbers wrap into the upper half: -5 becomes 251, and -1000 as a word becomes
        // 64536.
        case Coding::signed8: return number < 0 ? number + 256 : number;
        case Coding::signed16: return number < 0 ? number + 65536 : number;
    }
    return number;
}

// These are the limits that value-to-raw clamps to, so every encoded number fits its field. Signed
// codings take their decodable range, flags take 0..1, and all other codings take the full span of
// the field's width.
Range<int> numberLimits (const Field& f) noexcept
{
    switch (f.coding)
    {
        case Coding::signed8: return { -127, 128 };
        case Coding::signed16: return { -32767, 32768 };
        case Coding::flag: return { 0, 1 };
        case Coding::plain:
        case Coding::shifted: break;
    }

    switch (f.width)
    {
        // The mask shifted down gives the largest number: mask 0x0e gives 0..7, and mask 0x70 also
        // gives 0..7.
        case Width::bits: return { 0, f.mask >> lowestSetBit (f.mask) };
        case Width::byte: return { 0, 0xff };
        case Width::word: return { 0, 0xffff };
        case Width::none: break;
    }
    return { 0, 0 };
}

double scaleUp (double number, int exponent) noexcept
{
    // Only the sign of the exponent is used: a negative one divides by 10 once, and a positive one
    // multiplies by 10 once. Example: RELEASE_1 raw 25 becomes 250.
    return exponent < 0 ? number / 10.0 : (exponent > 0 ? number * 10.0 : number);
}

double scaleDown (double value, int exponent) noexcept
{
    // The inverse of scaleUp: an OUTPUT_1 value of -3.5 becomes the number -35.
    return exponent < 0 ? value * 10.0 : (exponent > 0 ? value / 10.0 : value);
}

bool isFloatKind (int index) noexcept
{
    return ParamData::isValidIndex (index) && ParamData::paramInfo[index].kind == ParamData::Kind::floating;
}

NormalisableRange<float> hubRange (int index)
{
    // The parameter's declared minimum, maximum and step, used to snap decoded values onto the
    // hub's grid.
    const auto& info = ParamData::paramInfo[index];
    return { info.minimum, info.maximum, info.step };
}

void writeBits (uint8* frame, int byte, uint8 keep, int raw) noexcept
{
    // Bits in keep stay as they were, and all other bits come from raw. Example: with keep 0xf3
    // and raw 0x08, a byte 0xff becomes 0xfb.
    frame[byte] = static_cast<uint8> ((frame[byte] & keep) | (raw & ~keep & 0xff));
}

// The switches of main frames.
struct SwitchField
{
    // -1 marks an index that is not a switch; isSwitch and every switch converter test for it.
    int byte = -1;
    uint8 mask = 0;
    bool decodesToInt = false;      // else to a bool
    bool encodesIntegerOne = false; // set only for an integer reading of 1, else for any true reading
};

SwitchField switchField (int naIndex) noexcept
{
    switch (naIndex)
    {
        // PARAM_AB and CHANNEL_SELECTED share byte 51 with different masks, so each writer must
        // keep the other's bit.
        case ParamData::PARAM_AB: return { 51, 0x01, true, false };
        case ParamData::CHANNEL_SELECTED: return { 51, 0x02, true, true };
        case ParamData::CHANNEL_FOCUS: return { 52, 0x08, false, true };
        case ParamData::SIDECHAIN_LISTEN: return { 52, 0x10, false, false };
        case ParamData::GR_ZOOM: return { 60, 0x01, false, false };
        case ParamData::LINKED_ENGAGE: return { 61, 0x01, false, false };
        default: return {};
    }
}

// Input words start on even bytes, output words on odd ones, gain reduction on even ones again.
constexpr std::array<int, TarnelHidFieldMap::numMeters> meterOffsets { 12, 14, 16, 18, 20, 22, 24, 26, 29,
                                                                       31, 33, 35, 37, 39, 41, 43, 46, 48 };
} // namespace

int TarnelHidFieldMap::getSerialNumber (const uint8* frame) noexcept
{
    // Big-endian word at bytes 1 and 2, returned unsigned as 0..65535.
    return (frame[serialNumberOffset] << 8) | frame[serialNumberOffset + 1];
}

bool TarnelHidFieldMap::hasField (int index) noexcept
{
    // Reads the cached table, so this check costs no layout lookup.
    return ParamData::isValidIndex (index) && placedFields()[static_cast<size_t> (index)].field.width != Width::none;
}

int TarnelHidFieldMap::readRaw (const uint8* frame, int index) noexcept
{
    if (! ParamData::isValidIndex (index))
        return -1;
    return readField (frame, placedFields()[static_cast<size_t> (index)]);
}

bool TarnelHidFieldMap::isSwitch (int naIndex) noexcept
{
    return switchField (naIndex).byte >= 0;
}

int TarnelHidFieldMap::readSwitchRaw (const uint8* frame, int naIndex) noexcept
{
    const auto s = switchField (naIndex);
    // The bit is masked but not shifted: PARAM_AB reads 0 or 1, and CHANNEL_FOCUS reads 0 or 8.
    return s.byte >= 0 ? frame[s.byte] & s.mask : -1;
}

int TarnelHidFieldMap::meterPosition (int naIndex) noexcept
{
    if (naIndex < ParamData::INPUT_PEAK_L || naIndex > ParamData::GR_R)
        return -1;
    // The meter indices form one contiguous run from INPUT_PEAK_L to GR_R, and the position
    // indexes meterOffsets.
    return naIndex - ParamData::INPUT_PEAK_L;
}

float TarnelHidFieldMap::readMeter (const uint8* frame, int naIndex) noexcept
{
    const int position = meterPosition (naIndex);
    if (position < 0)
        return 0.0f;

    const int byte = meterOffsets[static_cast<size_t> (position)];
    int word = (frame[byte] << 8) | frame[byte + 1];
    // Signed like the signed16 coding, with 32768 still positive. Values are in tenths, so 0xff9c
    // reads as -10.0.
    if (word > 32768)
        word -= 65536;
    return static_cast<float> (word) * 0.1f;
}

HidIntToFloat TarnelHidFieldMap::getLambdaHidIntToFloat (int index)
{
    const auto placed = placeField (index);
    if (placed.field.width == Width::none)
        return [] (int) { return -1.0f; };

    const auto field = placed.field;
    if (! isFloatKind (index))
        return [field] (int raw) { return static_cast<float> (rawToNumber (field, raw)); };

    // Inside the parameter's range the value is the hub's own grid value for that number, so the
    // hub stores it unchanged; outside it is the plain number, which the hub then limits.
    return [field, range = hubRange (index)] (int raw)
    {
        // Example: ATTACK_1 raw 125 gives 12.5 before it is checked against the range and snapped.
        const double exact = scaleUp (rawToNumber (field, raw), field.exponent) + field.offset;
        const auto value = static_cast<float> (exact);
        if (exact < static_cast<double> (range.start) || exact > static_cast<double> (range.end))
            return value;
        return KvDawParameter::snap (range, value);
    };
}

HidFloatToInt TarnelHidFieldMap::getLambdaHidFloatToInt (int index)
{
    const auto placed = placeField (index);
    if (placed.field.width == Width::none)
        return [] (float) { return -1; };

    const auto field = placed.field;
    // A flag encodes to its own mask: an ENGAGE_1 value above 0.5 writes 0x10, and any value at or
    // below 0.5 writes 0.
    if (field.coding == Coding::flag)
        return [field] (float value) { return std::isnan (value) ? -1 : (value > 0.5f ? static_cast<int> (field.mask) : 0); };

    return [field, limits = numberLimits (field)] (float value)
    {
        if (std::isnan (value))
            return -1;
        // The offset is removed before scaling, which inverts the reader: an SC_LPF_FREQ_1 value
        // of 50 gives the number 48.
        const double number = scaleDown (static_cast<double> (value) - field.offset, field.exponent);
        // Clamping keeps values the field cannot hold inside it: a WIDTH_1 value of 20.0 gives
        // 200, which is limited to 128.
        const double limited = jlimit (static_cast<double> (limits.getStart()), static_cast<double> (limits.getEnd()), number);
        // lround picks the nearest number, rounding halves away from zero.
        return numberToRaw (field, static_cast<int> (std::lround (limited)));
    };
}

HidUpdateFrame TarnelHidFieldMap::getLambdaUpdateFrame (int index)
{
    const auto placed = placeField (index);
    const int byte = placed.byte;
    const auto field = placed.field;

    if (index == ParamData::CHANNEL)
        return [keep = field.keep] (uint8* frame, int raw)
        {
            if (raw < 0)
                return;
            writeBits (frame, channelBlockStart1, keep, raw);
            writeBits (frame, channelBlockStart2, keep, raw);
        };

    if (index == ParamData::KNEE_1 || index == ParamData::KNEE_2)
        return [byte, flagByte = byte - field.blockOffset + 1] (uint8* frame, int raw)
        {
            if (raw < 0)
                return;
            frame[byte] = static_cast<uint8> (raw & 0xff);
            frame[flagByte] = static_cast<uint8> (frame[flagByte] | 0x02);
        };

    switch (field.width)
    {
        case Width::bits:
            return [byte, keep = field.keep] (uint8* frame, int raw)
            {
                // A negative raw, the no-value mark, leaves the frame unchanged; every writer here
                // follows that rule.
                if (raw >= 0)
                    writeBits (frame, byte, keep, raw);
            };
        case Width::byte:
            return [byte] (uint8* frame, int raw)
            {
                if (raw >= 0)
                    frame[byte] = static_cast<uint8> (raw & 0xff);
            };
        case Width::word:
            return [byte] (uint8* frame, int raw)
            {
                if (raw < 0)
                    return;
                // High byte first, matching the big-endian reader.
                frame[byte] = static_cast<uint8> ((raw >> 8) & 0xff);
                frame[byte + 1] = static_cast<uint8> (raw & 0xff);
            };
        case Width::none: break;
    }
    // A none field gets a writer that does nothing.
    return [] (uint8*, int) {};
}

HidIntToVar TarnelHidFieldMap::getNonAutomatableLambdaHidIntToFloat (int naIndex)
{
    const auto s = switchField (naIndex);
    if (s.byte < 0)
        return [] (int) { return var (-1); };
    if (s.decodesToInt)
        return [mask = s.mask] (int raw) { return var ((raw & mask) != 0 ? 1 : 0); };
    return [mask = s.mask] (int raw) { return var ((raw & mask) != 0); };
}

HidVarToInt TarnelHidFieldMap::getNonAutomatableLambdaHidFloatToInt (int naIndex)
{
    const auto s = switchField (naIndex);
    if (s.byte < 0)
        return [] (const var&) { return -1; };
    if (s.encodesIntegerOne)
        return [mask = s.mask] (const var& value)
        {
            // An integer reading of 1, that is a number from 1 up to (not including) 2.
            const auto number = static_cast<double> (value);
            return number >= 1.0 && number < 2.0 ? static_cast<int> (mask) : 0;
        };
    // Any var that converts to true sets the mask bit.
    return [mask = s.mask] (const var& value) { return static_cast<bool> (value) ? static_cast<int> (mask) : 0; };
}

HidUpdateFrame TarnelHidFieldMap::getNonAutomatableLambdaUpdateFrame (int naIndex)
{
    const auto s = switchField (naIndex);
    if (s.byte < 0)
        return [] (uint8*, int) {};
    // keep holds every bit except the switch's own, so switches that share a byte leave each other
    // alone.
    return [byte = s.byte, keep = static_cast<uint8> (~s.mask)] (uint8* frame, int raw)
    {
        if (raw >= 0)
            writeBits (frame, byte, keep, raw);
    };
}
