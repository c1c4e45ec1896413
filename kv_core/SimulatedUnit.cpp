/*
 * Models the unit's side of the USB protocol. Two settings frames, banks A and B, hold the channel
 * blocks byte for byte, while meters and switches are kept apart and laid into a fresh main frame
 * each time one is sent. nextInputReport drives the clock: it advances sweeps and the optional
 * program, then picks a frame from a four-step cycle. receiveOutputReport checks writes and stores
 * them through the same field table used by the front-panel calls. Public methods take the one
 * mutex; the private helpers are called with it held.
 */
#include "kv_core/SimulatedUnit.h"

#include <cmath>

namespace juce
{
namespace
{
constexpr int mainFrameType = 0;
// Each channel block is 24 bytes starting here; block byte 3 carries no field and keeps its
// filler.
constexpr int channelBlockStart[] = { 1, 33 };
constexpr int kneeFlagOffset = 1;
// The knee flag bit is not in the field table, so it is read from incoming frames only and never
// stored.
constexpr uint8 kneeFlagMask = 0x02;

enum class Width
{
    bits,
    byte,
    word
};

// Where one control sits in a channel block; bit fields share a byte with others and are picked
// out by mask.
struct Field
{
    int offset; // within the channel block
    Width width;
    uint8 mask; // bit fields only
};

// The channel block, in the order of SimulatedUnit::Control.
constexpr Field fields[] = {
    { 0, Width::bits, 0x03 }, // channel
    { 0, Width::bits, 0x0C }, // compMode
    { 0, Width::bits, 0x70 }, // ratioStep
    { 1, Width::bits, 0x01 }, // rangeEnable
    { 1, Width::bits, 0x04 }, // autoRelease
    { 1, Width::bits, 0x18 }, // driveMode
    { 1, Width::bits, 0x20 }, // scMfEngage
    { 1, Width::bits, 0x40 }, // scHwInsert
    { 1, Width::bits, 0x80 }, // scType
    { 2, Width::bits, 0x01 }, // scFeed
    { 2, Width::bits, 0x0E }, // hpfFreq
    { 2, Width::bits, 0x10 }, // engage
    { 2, Width::bits, 0x20 }, // scLpfEngage
    { 2, Width::bits, 0x40 }, // scHpfEngage
    { 2, Width::bits, 0x80 }, // thdEnable
    { 4, Width::word, 0 },    // threshold
    { 6, Width::word, 0 },    // attack
    { 8, Width::byte, 0 },    // release
    { 9, Width::byte, 0 },    // knee
    { 10, Width::byte, 0 },   // ratioFloat
    { 11, Width::word, 0 },   // output
    { 13, Width::byte, 0 },   // mix
    { 14, Width::word, 0 },   // driveValue
    { 16, Width::byte, 0 },   // thd
    { 17, Width::byte, 0 },   // width
    { 18, Width::byte, 0 },   // rangeValue
    { 19, Width::byte, 0 },   // scHpfFreq
    { 20, Width::byte, 0 },   // scLpfFreq
    { 21, Width::byte, 0 },   // scMfGain
    { 22, Width::byte, 0 },   // scMfFreq
    { 23, Width::byte, 0 },   // scMfQ
};
// Field indices are the Control values cast to int, so the table must stay in the enum's order.
constexpr int numControls = static_cast<int> (std::size (fields));

// Main frame: the meter words, then the switches in the order of SimulatedUnit::Switch.
constexpr int meterOffsets[SimulatedUnit::numMeters] = { 12, 14, 16, 18, 20, 22, 24, 26, 29, 31, 33, 35, 37, 39, 41, 43, 46, 48 };

// switchBits is indexed by Switch values, in the same order as the enum.
struct SwitchBit
{
    int offset;
    uint8 mask;
};
constexpr SwitchBit switchBits[] = { { 51, 0x01 }, { 51, 0x02 }, { 52, 0x08 }, { 52, 0x10 }, { 60, 0x01 }, { 61, 0x01 } };

int shiftOf (uint8 mask)
{
    // Position of the lowest set bit, e.g. 0x70 gives 4. A zero mask would never end the loop, so
    // only bit-field masks are passed.
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    return shift;
}

bool isDefinedMainByte (int offset)
{
    // Bytes 0-2 are the type/counter byte and the serial number; the rest are meter word bytes and
    // switch bytes.
    if (offset <= 2)
        return true;
    for (auto meter : meterOffsets)
        if (offset == meter || offset == meter + 1)
            return true;
    for (auto& bit : switchBits)
        if (offset == bit.offset)
            return true;
    return false;
}

bool isDefinedSettingsByte (int offset)
{
    // Byte 0 is the frame type; the channel blocks count except their unused byte 3.
    if (offset == 0)
        return true;
    for (auto start : channelBlockStart)
        if (offset >= start && offset < start + 24 && offset != start + 3)
            return true;
    return false;
}

int blockByte (int channel, int blockOffset)
{
    // Maps channel 1 or 2 to its block; callers check the channel first, as the table has only two
    // entries.
    return channelBlockStart[channel - 1] + blockOffset;
}

bool isValidChannel (int channel)
{
    return channel == 1 || channel == 2;
}

size_t bankIndex (SimulatedUnit::Bank bank)
{
    return bank == SimulatedUnit::Bank::a ? 0 : 1;
}
} // namespace

// The serial is kept to 16 bits and the interval to at least 1 ms. Defined settings bytes start at
// zero and all others hold filler.
SimulatedUnit::SimulatedUnit (int serialNumber, int intervalMs)
    : serial (serialNumber & 0xFFFF),
      reportIntervalMs (jmax (1, intervalMs))
{
    for (auto& frame : settings)
        for (int i = 0; i < frameSize; ++i)
            frame[static_cast<size_t> (i)] = isDefinedSettingsByte (i) ? 0 : fillerByte (i);
}

uint8 SimulatedUnit::fillerByte (int offset) noexcept
{
    // The top bit is set and the low six bits of the offset are added, e.g. offset 3 gives 0x83,
    // so filler is never zero.
    return static_cast<uint8> (0x80 | (offset & 0x3F));
}

std::vector<uint8> SimulatedUnit::nextInputReport()
{
    const std::lock_guard<std::mutex> sl (lock);
    // Sweeps and program time move on with every report, settings frames included. The next main
    // frame's sample therefore covers all the time since the last one.
    advanceSweeps (reportIntervalMs);
    if (program)
        programElapsedMs += reportIntervalMs;

    // Even positions are main frames; with noMainFrames they are skipped to the following settings
    // frame.
    if (faults.noMainFrames && cyclePosition % 2 == 0)
        cyclePosition = (cyclePosition + 1) % 4;

    Frame frame {};
    switch (cyclePosition)
    {
        case 1: frame = buildSettingsFrame (Bank::a); break;
        case 3: frame = buildSettingsFrame (Bank::b); break;
        default:
            if (program)
            {
                meters = program->advance (programElapsedMs);
                programElapsedMs = 0;
                meterCounter = (meterCounter + 1) & 0x0F;
            }
            frame = buildMainFrame();
            break;
    }
    cyclePosition = (cyclePosition + 1) % 4;

    std::vector<uint8> report (frame.begin(), frame.end());
    // reportLength truncates or zero-pads the frame; a negative length sends an empty report.
    report.resize (static_cast<size_t> (jmax (0, faults.reportLength)), 0);
    return report;
}

void SimulatedUnit::receiveOutputReport (uint32 reportId, const uint8* data, int64 length)
{
    const std::lock_guard<std::mutex> sl (lock);
    if (faults.dropWrites)
        return;

    // Only the low nibble of byte 0 is the type, so a main frame is taken whatever meter counter
    // its high nibble carries.
    const auto type = (data != nullptr && length > 0) ? (data[0] & 0x0F) : -1;
    // Only report id 0 with exactly 64 bytes of type 0, 1 or 2 is accepted; anything else is
    // counted and dropped.
    if (reportId != 0 || data == nullptr || length != frameSize || type < 0 || type > 2)
    {
        ++protocolErrors;
        return;
    }

    if (type == mainFrameType)
        storeSwitches (data);
    else
        storeSettings (type == 1 ? Bank::a : Bank::b, data);

    ++acceptedWrites;
    // Keeps the report id first, then the 64 data bytes.
    lastOutputReport.assign (1, static_cast<uint8> (reportId));
    lastOutputReport.insert (lastOutputReport.end(), data, data + frameSize);
}

int SimulatedUnit::getReportIntervalMs() const
{
    return reportIntervalMs;
}

void SimulatedUnit::turnControl (int channel, Control control, int value)
{
    const std::lock_guard<std::mutex> sl (lock);
    // The bank is the one PARAM AB selects at the moment of the call.
    setField (switches[static_cast<size_t> (Switch::paramAb)] ? Bank::b : Bank::a, channel, control, value);
}

void SimulatedUnit::sweepControl (int channel, Control control, int fromValue, int toValue, int durationMs)
{
    const std::lock_guard<std::mutex> sl (lock);
    const auto bank = switches[static_cast<size_t> (Switch::paramAb)] ? Bank::b : Bank::a;
    // The start value applies at once. The bank is fixed now, so a later bank switch does not
    // redirect the sweep, and a duration of zero or less jumps straight to the end value.
    setField (bank, channel, control, fromValue);
    if (durationMs <= 0)
    {
        setField (bank, channel, control, toValue);
        return;
    }
    sweeps.push_back ({ bank, channel, control, fromValue, toValue, durationMs, 0 });
}

void SimulatedUnit::setSwitch (Switch sw, bool on)
{
    const std::lock_guard<std::mutex> sl (lock);
    switches[static_cast<size_t> (sw)] = on;
}

void SimulatedUnit::setMeters (const std::array<int, numMeters>& words)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Words are masked to 16 bits, and the counter bump marks them as a new sample in the next
    // main frame.
    for (size_t i = 0; i < meters.size(); ++i)
        meters[i] = words[i] & 0xFFFF;
    meterCounter = (meterCounter + 1) & 0x0F;
}

void SimulatedUnit::playProgram (bool on)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Turning on while already playing keeps the program running; turning off discards it, so the
    // next start begins again from time zero.
    if (on && ! program)
        program.emplace();
    else if (! on)
        program.reset();
    programElapsedMs = 0;
}

void SimulatedUnit::unplug()
{
    const std::lock_guard<std::mutex> sl (lock);
    pluggedIn = false;
}

void SimulatedUnit::plugIn()
{
    const std::lock_guard<std::mutex> sl (lock);
    pluggedIn = true;
    ++plugGeneration;
    // A new plug-in restarts the cycle at a main frame; the generation count lets a quick replug
    // be told apart from staying plugged in.
    cyclePosition = 0;
}

bool SimulatedUnit::isPluggedIn() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return pluggedIn;
}

int SimulatedUnit::getPlugGeneration() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return plugGeneration;
}

SimulatedUnit::Bank SimulatedUnit::getActiveBank() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return switches[static_cast<size_t> (Switch::paramAb)] ? Bank::b : Bank::a;
}

int SimulatedUnit::getControl (Bank bank, int channel, Control control) const
{
    const std::lock_guard<std::mutex> sl (lock);
    return getField (bank, channel, control);
}

bool SimulatedUnit::getSwitch (Switch sw) const
{
    const std::lock_guard<std::mutex> sl (lock);
    return switches[static_cast<size_t> (sw)];
}

int SimulatedUnit::getProtocolErrors() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return protocolErrors;
}

int SimulatedUnit::getAcceptedWrites() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return acceptedWrites;
}

std::vector<uint8> SimulatedUnit::getLastOutputReport() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return lastOutputReport;
}

void SimulatedUnit::setFaults (const Faults& newFaults)
{
    const std::lock_guard<std::mutex> sl (lock);
    faults = newFaults;
}

SimulatedUnit::Faults SimulatedUnit::getFaults() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return faults;
}

SimulatedUnit::Frame SimulatedUnit::buildMainFrame() const
{
    Frame frame {};
    for (int i = 0; i < frameSize; ++i)
        frame[static_cast<size_t> (i)] = isDefinedMainByte (i) ? 0 : fillerByte (i);

    // The meter counter goes in the high nibble and the type in the low nibble.
    frame[0] = static_cast<uint8> ((meterCounter << 4) | mainFrameType);
    frame[1] = static_cast<uint8> (serial >> 8);
    frame[2] = static_cast<uint8> (serial & 0xFF);

    for (size_t i = 0; i < meters.size(); ++i)
    {
        frame[static_cast<size_t> (meterOffsets[i])] = static_cast<uint8> (meters[i] >> 8);
        frame[static_cast<size_t> (meterOffsets[i] + 1)] = static_cast<uint8> (meters[i] & 0xFF);
    }

    for (size_t i = 0; i < switches.size(); ++i)
        if (switches[i])
            frame[static_cast<size_t> (switchBits[i].offset)] |= switchBits[i].mask;

    return frame;
}

SimulatedUnit::Frame SimulatedUnit::buildSettingsFrame (Bank bank) const
{
    auto frame = settings[bankIndex (bank)];
    // Only the sent copy gets the type; the stored frame's byte 0 stays zero.
    frame[0] = bank == Bank::a ? 1 : 2;
    return frame;
}

void SimulatedUnit::setField (Bank bank, int channel, Control control, int value)
{
    if (! isValidChannel (channel))
        return;

    // Whatever channel is named, the selector is written to both blocks.
    if (control == Control::channel)
    {
        // One selector, shown in both blocks.
        writeField (bank, 1, control, value);
        writeField (bank, 2, control, value);
        return;
    }
    writeField (bank, channel, control, value);
}

void SimulatedUnit::writeField (Bank bank, int channel, Control control, int value)
{
    auto& frame = settings[bankIndex (bank)];
    const auto& field = fields[static_cast<size_t> (control)];
    const auto at = static_cast<size_t> (blockByte (channel, field.offset));

    switch (field.width)
    {
        case Width::bits:
        {
            // The value is shifted into place and extra bits are dropped: ratioStep 9 becomes (9
            // << 4) & 0x70 = 0x10, which reads back as 1.
            const auto bits = static_cast<uint8> ((value << shiftOf (field.mask)) & field.mask);
            frame[at] = static_cast<uint8> ((frame[at] & ~field.mask) | bits);
            break;
        }
        case Width::byte: frame[at] = static_cast<uint8> (value & 0xFF); break;
        case Width::word:
            // Words are stored high byte first.
            frame[at] = static_cast<uint8> ((value >> 8) & 0xFF);
            frame[at + 1] = static_cast<uint8> (value & 0xFF);
            break;
    }
}

int SimulatedUnit::getField (Bank bank, int channel, Control control) const
{
    // Gives -1 for a channel other than 1 or 2, which no field value can be.
    if (! isValidChannel (channel))
        return -1;

    const auto& frame = settings[bankIndex (bank)];
    const auto& field = fields[static_cast<size_t> (control)];
    const auto at = static_cast<size_t> (blockByte (channel, field.offset));

    switch (field.width)
    {
        case Width::bits: return (frame[at] & field.mask) >> shiftOf (field.mask);
        case Width::byte: return frame[at];
        case Width::word: return (frame[at] << 8) | frame[at + 1];
    }
    return -1;
}

void SimulatedUnit::storeSettings (Bank bank, const uint8* frame)
{
    auto& stored = settings[bankIndex (bank)];
    for (int channel = 1; channel <= 2; ++channel)
    {
        // The knee flag is read per block from the incoming frame, so each channel's knee is taken
        // or left on its own.
        const bool kneeFlagged = (frame[blockByte (channel, kneeFlagOffset)] & kneeFlagMask) != 0;
        for (int c = 0; c < numControls; ++c)
        {
            const auto control = static_cast<Control> (c);
            if (control == Control::channel && channel == 2)
                continue; // taken from the first block and shown in both
            if (control == Control::knee && ! kneeFlagged)
                continue;

            const auto& field = fields[c];
            const auto at = static_cast<size_t> (blockByte (channel, field.offset));
            switch (field.width)
            {
                // Bit fields go through setField so the other bits of a shared byte keep their
                // stored values; the channel selector from block 1 thereby reaches block 2 too.
                // Byte and word fields are copied as they are, and bytes no field covers are never
                // copied, so filler stays.
                case Width::bits: setField (bank, channel, control, (frame[at] & field.mask) >> shiftOf (field.mask)); break;
                case Width::byte: stored[at] = frame[at]; break;
                case Width::word:
                    stored[at] = frame[at];
                    stored[at + 1] = frame[at + 1];
                    break;
            }
        }
    }
}

void SimulatedUnit::storeSwitches (const uint8* frame)
{
    for (size_t i = 0; i < switches.size(); ++i)
        switches[i] = (frame[switchBits[i].offset] & switchBits[i].mask) != 0;
}

void SimulatedUnit::advanceSweeps (int milliseconds)
{
    for (auto& sweep : sweeps)
    {
        // Elapsed time is capped at the duration, so the last step lands exactly on toValue. For 0
        // to 100 over 30 ms with 10 ms reports the steps are 33, 67 and 100.
        sweep.elapsedMs = jmin (sweep.durationMs, sweep.elapsedMs + milliseconds);
        const auto progress = static_cast<double> (sweep.elapsedMs) / sweep.durationMs;
        const auto value = sweep.fromValue + static_cast<int> (std::lround ((sweep.toValue - sweep.fromValue) * progress));
        setField (sweep.bank, sweep.channel, sweep.control, value);
    }
    // A finished sweep is removed only after its final value is written; where sweeps share a
    // control, the later one in the list wins each tick.
    sweeps.erase (std::remove_if (sweeps.begin(), sweeps.end(), [] (const Sweep& s) { return s.elapsedMs >= s.durationMs; }), sweeps.end());
}
} // namespace juce
