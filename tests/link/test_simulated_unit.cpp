/*
 * Exercises SimulatedUnit, which produces 64-byte input reports that cycle main frames (type 0)
 * with two settings-bank frames (types 1 and 2), and accepts output reports that set switches and
 * bank controls. It also counts malformed writes, injects faults, sweeps controls and can play a
 * SimulatedProgram that feeds it meter words. The low nibble of byte 0 carries the frame type, and
 * in a main frame the high nibble is a counter that moves only with a new meter sample. The
 * helpers below pull the next frame of a wanted type and build and send blank write frames. The
 * SimulatedProgram tests check the generated meter words for range, hold relations and
 * repeatability.
 */
#include <gtest/gtest.h>

#include "kv_core/SimulatedUnit.h"

#include <set>

using namespace juce;
using Control = SimulatedUnit::Control;
using Switch = SimulatedUnit::Switch;
using Bank = SimulatedUnit::Bank;

namespace
{
// Reads at most eight reports, which is enough to pass the interleaved settings frames of the
// 0,1,0,2 cycle, and returns the first whose low nibble matches. On failure it records a non-fatal
// failure and returns a zeroed frame of full size, so callers can still index it.
std::vector<uint8> nextFrameOfType (SimulatedUnit& unit, int type)
{
    for (int i = 0; i < 8; ++i)
    {
        auto report = unit.nextInputReport();
        // The emptiness check keeps report[0] in range if the unit returns a report with no bytes.
        if (! report.empty() && (report[0] & 0x0F) == type)
            return report;
    }
    ADD_FAILURE() << "no frame of type " << type;
    return std::vector<uint8> (SimulatedUnit::frameSize, 0);
}

// Byte 0 holds only the type, so its high nibble is 0; the tests then place fields at offsets
// inside the frame.
std::vector<uint8> settingsWrite (int type)
{
    std::vector<uint8> frame (SimulatedUnit::frameSize, 0);
    frame[0] = static_cast<uint8> (type);
    return frame;
}

// Report id defaults to 0, and the malformed-report test counts id 1 as an error.
void write (SimulatedUnit& unit, const std::vector<uint8>& frame, uint32 reportId = 0)
{
    unit.receiveOutputReport (reportId, frame.data(), static_cast<int64> (frame.size()));
}
} // namespace

TEST (SimulatedUnit, CyclesMainBankAMainBankBWithItsSerial)
{
    // The serial is split high byte first into bytes 1 and 2 of every main frame.
    SimulatedUnit unit (0x0102);
    // Main frames alternate with the two banks in turn, so the cycle 0,1,0,2 begins again at 0,1.
    const int expectedTypes[] = { 0, 1, 0, 2, 0, 1 };
    for (auto type : expectedTypes)
    {
        const auto report = unit.nextInputReport();
        ASSERT_EQ (report.size(), 64u);
        EXPECT_EQ (report[0] & 0x0F, type);
        if (type == 0)
        {
            EXPECT_EQ (report[1], 0x01);
            EXPECT_EQ (report[2], 0x02);
        }
    }
}

TEST (SimulatedUnit, UndefinedBytesCarryAFixedNonZeroFiller)
{
    SimulatedUnit unit (7);
    const auto main = nextFrameOfType (unit, 0);
    // fillerByte depends on the offset, so each undefined position has its own non-zero value
    // rather than a shared constant.
    for (int offset : { 3, 4, 11, 28, 45, 50, 53, 59, 62, 63 })
    {
        EXPECT_NE (main[static_cast<size_t> (offset)], 0) << offset;
        EXPECT_EQ (main[static_cast<size_t> (offset)], SimulatedUnit::fillerByte (offset)) << offset;
    }

    for (int type : { 1, 2 })
    {
        const auto settings = nextFrameOfType (unit, type);
        for (int offset : { 4, 25, 32, 36, 57, 63 })
            EXPECT_EQ (settings[static_cast<size_t> (offset)], SimulatedUnit::fillerByte (offset)) << type << " " << offset;
        EXPECT_EQ (settings[5], 0); // a defined byte: threshold high byte of channel 1
    }
}

TEST (SimulatedUnit, MeterCounterAdvancesOnlyWithANewSample)
{
    SimulatedUnit unit (7);
    // With no new meter sample, two main frames in a row keep byte 0, counter included.
    const auto before = nextFrameOfType (unit, 0)[0];
    EXPECT_EQ (nextFrameOfType (unit, 0)[0], before);

    std::array<int, SimulatedUnit::numMeters> words {};
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0x0100 + static_cast<int> (i);
    words[8] = 0xFFFF; // output peak L
    unit.setMeters (words);

    const auto frame = nextFrameOfType (unit, 0);
    EXPECT_EQ (frame[0] & 0x0F, 0);
    // The counter is four bits wide and wraps, so 15 becomes 0.
    EXPECT_EQ ((frame[0] >> 4), ((before >> 4) + 1) & 0x0F);
    EXPECT_EQ (frame[12], 0x01); // input peak L
    EXPECT_EQ (frame[13], 0x00);
    EXPECT_EQ (frame[29], 0xFF); // output words start on an odd offset
    EXPECT_EQ (frame[30], 0xFF);
    // Word 17 (0x0111) appears high byte first at 48 and 49.
    EXPECT_EQ (frame[48], 0x01); // gain reduction R
    EXPECT_EQ (frame[49], 0x11);
}

TEST (SimulatedUnit, SwitchesShowInTheirBits)
{
    struct Case
    {
        Switch sw;
        size_t byte;
        uint8 mask;
    };
    const Case cases[] = {
        { Switch::paramAb, 51, 0x01 },         { Switch::channelSelected, 51, 0x02 }, { Switch::channelFocus, 52, 0x08 },
        { Switch::sidechainListen, 52, 0x10 }, { Switch::grZoom, 60, 0x01 },          { Switch::linkedEngage, 61, 0x01 }
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh unit, so no switch set by an earlier case carries over.
        SimulatedUnit unit (7);
        const auto off = nextFrameOfType (unit, 0);
        unit.setSwitch (c.sw, true);
        const auto on = nextFrameOfType (unit, 0);
        EXPECT_EQ (on[c.byte], off[c.byte] | c.mask) << c.byte;
        // Bytes 0 to 2 (type and counter, then serial) are skipped. Every later byte other than
        // the switch's own must stay unchanged, so a switch cannot leak into another byte.
        for (size_t i = 3; i < on.size(); ++i)
        {
            if (i != c.byte)
            {
                EXPECT_EQ (on[i], off[i]) << i;
            }
        }
    }
}

TEST (SimulatedUnit, FrontPanelTurnsTheActiveBank)
{
    SimulatedUnit unit (7);
    // With paramAb off, front-panel turns land in bank A, which type 1 frames show. Threshold is
    // written high byte first at offsets 5 and 6 of channel 1's block, which starts at offset 1.
    unit.turnControl (1, Control::threshold, 0xFFF1);
    unit.turnControl (2, Control::compMode, 2);
    auto bankA = nextFrameOfType (unit, 1);
    EXPECT_EQ (bankA[5], 0xFF);
    EXPECT_EQ (bankA[6], 0xF1);
    // compMode 2 shifted into bits 2-3 is 2 << 2 = 0x08, and channel 2's block starts at offset
    // 33.
    EXPECT_EQ (bankA[33], 0x08); // compMode in bits 2-3 of channel 2's first byte

    // paramAb makes bank B active, so the next turn changes only B while A keeps 0xFFF1.
    unit.setSwitch (Switch::paramAb, true);
    unit.turnControl (1, Control::threshold, 12);
    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::threshold), 0xFFF1);
    EXPECT_EQ (unit.getControl (Bank::b, 1, Control::threshold), 12);
    const auto bankB = nextFrameOfType (unit, 2);
    EXPECT_EQ (bankB[6], 12);
}

TEST (SimulatedUnit, TheChannelSelectorShowsInBothBlocks)
{
    SimulatedUnit unit (7);
    // The channel value turned on channel 2 appears in the low two bits of both blocks' first
    // byte.
    unit.turnControl (2, Control::channel, 2);
    const auto frame = nextFrameOfType (unit, 1);
    EXPECT_EQ (frame[1] & 0x03, 2);
    EXPECT_EQ (frame[33] & 0x03, 2);
}

TEST (SimulatedUnit, ASettingsWriteStoresItsFieldsIntoItsBank)
{
    SimulatedUnit unit (7);
    // A type 2 write targets bank B, with channel blocks at offsets 1 and 33.
    auto frame = settingsWrite (2);
    frame[33 + 6] = 0x01; // channel 2 attack 0x0123
    frame[33 + 7] = 0x23;
    // 0x10 in block byte 2 reads back as engage 1.
    frame[1 + 2] = 0x10; // channel 1 engage
    frame[1 + 9] = 55;   // channel 1 knee, flag not set
    frame[33 + 9] = 66;  // channel 2 knee, flag set
    // This sets the flag the channel 2 knee needs. Channel 1's byte 1 stays 0, so its 55 is
    // dropped and its knee reads 0.
    frame[33 + 1] = 0x02;
    frame[25] = 0x11; // undefined: not taken
    write (unit, frame);

    EXPECT_EQ (unit.getControl (Bank::b, 2, Control::attack), 0x0123);
    EXPECT_EQ (unit.getControl (Bank::b, 1, Control::engage), 1);
    EXPECT_EQ (unit.getControl (Bank::b, 1, Control::knee), 0);
    EXPECT_EQ (unit.getControl (Bank::b, 2, Control::knee), 66);
    EXPECT_EQ (unit.getControl (Bank::a, 2, Control::attack), 0);
    // One well-formed write counts once, whatever fields it carries.
    EXPECT_EQ (unit.getAcceptedWrites(), 1);

    const auto shown = nextFrameOfType (unit, 2);
    EXPECT_EQ (shown[33 + 6], 0x01);
    EXPECT_EQ (shown[33 + 7], 0x23);
    // The 0x11 written at an undefined offset is not stored, so the shown frame carries the filler
    // there.
    EXPECT_EQ (shown[25], SimulatedUnit::fillerByte (25));
}

TEST (SimulatedUnit, AMainFrameWriteSetsTheSwitchesAndTheBankAtOnce)
{
    SimulatedUnit unit (7);
    auto frame = settingsWrite (0);
    // 0x03 sets the paramAb and channelSelected bits of byte 51, and 0x01 at 61 sets linkedEngage.
    // paramAb also makes bank B the active one.
    frame[51] = 0x03;
    frame[61] = 0x01;
    write (unit, frame);

    EXPECT_TRUE (unit.getSwitch (Switch::paramAb));
    EXPECT_TRUE (unit.getSwitch (Switch::channelSelected));
    EXPECT_TRUE (unit.getSwitch (Switch::linkedEngage));
    EXPECT_FALSE (unit.getSwitch (Switch::grZoom));
    EXPECT_EQ (unit.getActiveBank(), Bank::b);
    EXPECT_EQ (nextFrameOfType (unit, 0)[51] & 0x03, 0x03);
}

TEST (SimulatedUnit, CountsMalformedOutputReportsAsProtocolErrors)
{
    struct Case
    {
        const char* what;
        uint32 reportId;
        size_t length;
        uint8 type;
    };
    // Wrong report id, a length one short or one long, type 3 and an empty report each count as
    // exactly one protocol error.
    const Case cases[] = {
        { "report id 1", 1, 64, 1 }, { "63 bytes", 0, 63, 1 }, { "65 bytes", 0, 65, 1 }, { "type 3", 0, 64, 3 }, { "empty", 0, 0, 1 },
    };
    for (const auto& c : cases)
    {
        SimulatedUnit unit (7);
        // The 0x7F fill would change mix if any case were taken as a write.
        std::vector<uint8> frame (c.length, 0x7F);
        if (! frame.empty())
            frame[0] = c.type;
        write (unit, frame, c.reportId);
        EXPECT_EQ (unit.getProtocolErrors(), 1) << c.what;
        EXPECT_EQ (unit.getAcceptedWrites(), 0) << c.what;
        EXPECT_EQ (unit.getControl (Bank::a, 1, Control::mix), 0) << c.what;
    }
}

TEST (SimulatedUnit, DroppedWritesChangeNothing)
{
    SimulatedUnit unit (7);
    SimulatedUnit::Faults faults;
    // Dropped writes are neither stored nor counted as protocol errors.
    faults.dropWrites = true;
    unit.setFaults (faults);

    auto frame = settingsWrite (1);
    // Channel 1's mix sits at block offset 13.
    frame[1 + 13] = 80;
    write (unit, frame);
    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::mix), 0);
    EXPECT_EQ (unit.getProtocolErrors(), 0);
}

TEST (SimulatedUnit, SweepsAControlOverItsOwnTime)
{
    SimulatedUnit unit (7, 10);
    // The value changes only as input reports are produced: it must rise on each of the ten
    // reports, end at 100 and then hold.
    unit.sweepControl (1, Control::mix, 0, 100, 100);
    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::mix), 0);

    int previous = 0;
    for (int report = 1; report <= 10; ++report)
    {
        unit.nextInputReport();
        const auto now = unit.getControl (Bank::a, 1, Control::mix);
        EXPECT_GT (now, previous) << report;
        previous = now;
    }
    EXPECT_EQ (previous, 100);
    unit.nextInputReport();
    EXPECT_EQ (unit.getControl (Bank::a, 1, Control::mix), 100);
}

TEST (SimulatedUnit, FaultsChangeWhatItSends)
{
    SimulatedUnit unit (7);
    SimulatedUnit::Faults faults;
    // With these faults, every report is 63 bytes long and none is a main frame.
    faults.noMainFrames = true;
    faults.reportLength = 63;
    unit.setFaults (faults);

    for (int i = 0; i < 4; ++i)
    {
        const auto report = unit.nextInputReport();
        EXPECT_EQ (report.size(), 63u);
        EXPECT_NE (report[0] & 0x0F, 0);
    }
}

TEST (SimulatedUnit, PluggingInAgainCountsAsANewConnection)
{
    SimulatedUnit unit (7);
    // Replugging raises the generation by exactly one.
    const auto generation = unit.getPlugGeneration();
    unit.unplug();
    EXPECT_FALSE (unit.isPluggedIn());
    unit.plugIn();
    EXPECT_TRUE (unit.isPluggedIn());
    EXPECT_EQ (unit.getPlugGeneration(), generation + 1);
}

namespace
{
// A meter word as the level it stands for: signed, in tenths (levels) or hundredths (reduction).
double decibels (int word, double unit = 0.1)
{
    // Words above 32768 are taken as negative: 0xFFFF is -1, or -0.1 dB at the default scale,
    // while 32768 itself stays positive.
    return (word > 32768 ? word - 65536 : word) * unit;
}

// Values are word indices, and each meter's second channel sits at index + 1, which is why the
// indices step by 2.
enum Meter
{
    inputPeak = 0,
    inputPeakHold = 2,
    inputRms = 4,
    inputRmsHold = 6,
    outputPeak = 8,
    outputPeakHold = 10,
    outputRms = 12,
    outputRmsHold = 14,
    gainReduction = 16
};
} // namespace

// Ten seconds of music in the steps a unit's main frames take: what its meters would show.
TEST (SimulatedProgram, MetersMoveAsWithMusicAndTheGainReductionFollowsTheLevel)
{
    SimulatedProgram program;
    double lowestPeak = 100.0, highestPeak = -100.0, mostReduction = 0.0, leastReductionAfterOneSecond = 100.0;
    bool channelsDiffer = false;
    for (int step = 0; step < 500; ++step)
    {
        // 500 steps of 20 make up the ten seconds, so step 50 is one second in.
        const auto words = program.advance (20);
        SCOPED_TRACE (step);
        for (size_t c = 0; c < 2; ++c)
        {
            const auto in = decibels (words[inputPeak + c]);
            const auto reduction = decibels (words[gainReduction + c], 0.01);
            lowestPeak = std::min (lowestPeak, in);
            highestPeak = std::max (highestPeak, in);
            mostReduction = std::max (mostReduction, reduction);
            if (step >= 50)
                leastReductionAfterOneSecond = std::min (leastReductionAfterOneSecond, reduction);

            EXPECT_GE (reduction, 0.0);
            // The output is the input less the reduction plus a constant make-up gain.
            EXPECT_NEAR (decibels (words[outputPeak + c]) - in + reduction, 3.0, 0.2);
            // A hold word must never show below its live level, on either channel.
            for (auto [level, hold] : { std::pair { inputPeak, inputPeakHold },
                                        std::pair { inputRms, inputRmsHold },
                                        std::pair { outputPeak, outputPeakHold },
                                        std::pair { outputRms, outputRmsHold } })
                EXPECT_GE (decibels (words[hold + c]), decibels (words[level + c]));
        }
        // Only input peak is compared to show that the channels differ.
        channelsDiffer = channelsDiffer || words[inputPeak] != words[inputPeak + 1];
    }
    // Within the meters' scales (-28 to +4 dB), with room to move; the reduction comes and goes.
    EXPECT_GT (lowestPeak, -30.0);
    EXPECT_LT (highestPeak, 0.0);
    EXPECT_GT (highestPeak - lowestPeak, 12.0);
    EXPECT_GT (mostReduction, 3.0);
    // Reduction falling below 0.5 dB after the first second shows it releases, not merely that it
    // builds.
    EXPECT_LT (leastReductionAfterOneSecond, 0.5);
    EXPECT_TRUE (channelsDiffer);
}

TEST (SimulatedProgram, TheSameStepsGiveTheSameMeters)
{
    SimulatedProgram first, second;
    // Steps vary from 0 to 60, zero included. Equal words show that two programs share no state
    // and use no randomness that differs between instances.
    for (int step = 0; step < 100; ++step)
        ASSERT_EQ (first.advance (step % 7 * 10), second.advance (step % 7 * 10)) << step;
}

TEST (SimulatedUnit, PlayingMusicEveryMainFrameCarriesANewMeterSample)
{
    SimulatedUnit unit (7);
    unit.playProgram (true);
    auto previous = nextFrameOfType (unit, 0);
    std::set<std::vector<uint8>> meterBytes;
    for (int frame = 0; frame < 50; ++frame) // a second of main frames
    {
        const auto next = nextFrameOfType (unit, 0);
        // While playing, every main frame carries a new sample, so the counter steps by exactly
        // one from frame to frame.
        EXPECT_EQ (next[0] >> 4, ((previous[0] >> 4) + 1) & 0x0F) << frame;
        // Bytes 12 to 49 hold the meter words. More than 40 distinct sets out of 50 frames shows
        // the meters keep moving.
        meterBytes.emplace (next.begin() + 12, next.begin() + 50);
        previous = next;
    }
    EXPECT_GT (meterBytes.size(), 40u);

    // Stopped, the meters hold their last sample, and a test's own meters stay as it set them.
    unit.playProgram (false);
    std::array<int, SimulatedUnit::numMeters> words {};
    words[0] = 0x0123;
    unit.setMeters (words);
    const auto held = nextFrameOfType (unit, 0);
    EXPECT_EQ (held[12], 0x01);
    EXPECT_EQ (held[13], 0x23);
    // With no new sample, the next main frame repeats the held one byte for byte.
    EXPECT_EQ (nextFrameOfType (unit, 0), held);
}
