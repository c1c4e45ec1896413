#pragma once

#include <cstdint>
#include <vector>

// The language of the serial-probe fuzz target's inputs, shared with its seed writer. An input is
// a run of steps; each step's first byte is op + numOps * unit, and some ops take bytes after it.
namespace serial_probe_script
{
enum Op : uint8_t
{
    arrive,  // a unit arrives (up to maxUnits present at once)
    leave,   // the unit leaves
    resync,  // the registry looks at the units, as 100 ms after arrivals and removals
    pass,    // the transport's pass opens and closes what was asked
    report,  // the unit sends a report, if open: a length byte, then that many bytes
    timeout, // the probe's time runs out
    connect, // an instance connects, remembering the serial in the next two bytes, then lets go
    numOps
};

constexpr int maxUnits = 4;

inline uint8_t step (Op op, int unit = 0)
{
    return static_cast<uint8_t> (op + numOps * unit);
}

// A main frame of the unit: frame type 0 in byte 0, the serial's word in bytes 1-2.
inline std::vector<uint8_t> mainFrame (int serialWord, uint8_t frameType = 0)
{
    std::vector<uint8_t> frame (64, 0x5a);
    frame[0] = frameType;
    frame[1] = static_cast<uint8_t> (serialWord >> 8);
    frame[2] = static_cast<uint8_t> (serialWord);
    return frame;
}
} // namespace serial_probe_script
