#pragma once

#include "kv_core/SimulatedProgram.h"

#include <juce_core/juce_core.h>

#include <array>
#include <mutex>
#include <optional>
#include <vector>

namespace juce
{
// A model of the Tarnel unit as it behaves on USB, so the whole system runs and is tested without
// the hardware. It is written from the unit's frame layout alone and shares no code with the
// plug-in's side of the protocol, whose peer it is.
//
// On the wire it sends 64-byte input reports, one per report interval, cycling main frame, bank-A
// settings frame, main frame, bank-B settings frame. A main frame carries the serial number in
// bytes 1-2, a meter counter in the high nibble of byte 0 that advances with each new meter
// sample, the 18 meter words and the six switch bits. Every byte the protocol leaves undefined
// holds a fixed non-zero filler (fillerByte), so a peer that answers from a received frame can be
// seen to preserve it. It takes output reports of report id 0 plus 64 bytes: a main frame sets
// the six switches ("PARAM AB" switches the active bank at once), a settings frame stores its
// fields into its bank (the knee only when its flag bit is set); anything else counts as a
// protocol error. What it took shows in its following frames.
//
// Values are the unit's own field values: a bit field's value shifted down to bit 0, a byte 0..255,
// a word 0..65535. Channels are 1 and 2. Every operation is thread-safe.
class SimulatedUnit
{
public:
    static constexpr int frameSize = 64;
    static constexpr int numMeters = SimulatedProgram::numMeterWords;
    static constexpr int defaultReportIntervalMs = 10;

    enum class Bank
    {
        a,
        b
    };

    // The controls of one channel block, as on the front panel.
    enum class Control
    {
        channel, // shared by both channels
        compMode,
        ratioStep,
        rangeEnable,
        autoRelease,
        driveMode,
        scMfEngage,
        scHwInsert,
        scType,
        scFeed,
        hpfFreq,
        engage,
        scLpfEngage,
        scHpfEngage,
        thdEnable,
        threshold,
        attack,
        release,
        knee,
        ratioFloat,
        output,
        mix,
        driveValue,
        thd,
        width,
        rangeValue,
        scHpfFreq,
        scLpfFreq,
        scMfGain,
        scMfFreq,
        scMfQ
    };

    enum class Switch
    {
        paramAb,
        channelSelected,
        channelFocus,
        sidechainListen,
        grZoom,
        linkedEngage
    };

    // Misbehaviour to test the peer against; the default is a healthy unit.
    struct Faults
    {
        bool dropWrites = false;   // output reports are taken and ignored
        bool noMainFrames = false; // only settings frames are sent
        int reportLength = frameSize;
        bool openFails = false;
        std::optional<int64> maxInputReportSize = frameSize; // none: the unit declares no size
        std::optional<int64> maxOutputReportSize = frameSize;
    };

    explicit SimulatedUnit (int serialNumber, int reportIntervalMs = defaultReportIntervalMs);

    SimulatedUnit (const SimulatedUnit&) = delete;
    SimulatedUnit& operator= (const SimulatedUnit&) = delete;

    // The wire. nextInputReport moves the unit's clock on by one report interval.
    std::vector<uint8> nextInputReport();
    void receiveOutputReport (uint32 reportId, const uint8* data, int64 length);
    int getReportIntervalMs() const;

    // The front panel; controls act on the active bank.
    void turnControl (int channel, Control control, int value);
    // Moves a control in even steps from one value to another over the unit's next durationMs.
    void sweepControl (int channel, Control control, int fromValue, int toValue, int durationMs);
    void setSwitch (Switch sw, bool on);
    // One new meter sample, in the order input peak L/R, peak ph L/R, RMS L/R, RMS ph L/R, the same
    // eight for the output, gain reduction L/R.
    void setMeters (const std::array<int, numMeters>& words);
    // Music through the unit: while on, every main frame carries a new meter sample of a
    // SimulatedProgram, timed by the unit's own report clock. Off at first, so meters set by
    // setMeters stay as they are.
    void playProgram (bool on);
    void unplug();
    void plugIn();

    // Reading the unit back.
    int getSerial() const noexcept { return serial; }
    bool isPluggedIn() const;
    int getPlugGeneration() const; // counts plug-ins, so a quick replug is seen too
    Bank getActiveBank() const;
    int getControl (Bank bank, int channel, Control control) const;
    bool getSwitch (Switch sw) const;
    int getProtocolErrors() const;
    int getAcceptedWrites() const;
    std::vector<uint8> getLastOutputReport() const; // report id first; empty before any

    void setFaults (const Faults& newFaults);
    Faults getFaults() const;

    static uint8 fillerByte (int offset) noexcept;

private:
    using Frame = std::array<uint8, frameSize>;

    struct Sweep
    {
        Bank bank;
        int channel;
        Control control;
        int fromValue;
        int toValue;
        int durationMs;
        int elapsedMs;
    };

    Frame buildMainFrame() const;
    Frame buildSettingsFrame (Bank bank) const;
    void setField (Bank bank, int channel, Control control, int value);
    void writeField (Bank bank, int channel, Control control, int value);
    int getField (Bank bank, int channel, Control control) const;
    void storeSettings (Bank bank, const uint8* frame);
    void storeSwitches (const uint8* frame);
    void advanceSweeps (int milliseconds);

    const int serial;
    const int reportIntervalMs;

    mutable std::mutex lock;
    std::array<Frame, 2> settings {};
    std::array<int, numMeters> meters {};
    std::array<bool, 6> switches {};
    int meterCounter = 0;
    std::optional<SimulatedProgram> program;
    int programElapsedMs = 0;
    int cyclePosition = 0;
    std::vector<Sweep> sweeps;
    bool pluggedIn = true;
    int plugGeneration = 0;
    int protocolErrors = 0;
    int acceptedWrites = 0;
    std::vector<uint8> lastOutputReport;
    Faults faults;
};
} // namespace juce
