#pragma once

#include <atomic>
#include <cstdint>

namespace juce
{
// The raw values that one synchronised parameter trades with its field on the unit, shared by the
// message thread (hub changes, echo watchdog) and the HID thread (frames read and written).
//
// A raw value is the content of the field as it stands in a frame, never negative; `none` (-1)
// stands for "no value". The value waiting to be written (pending) and the value written but not
// yet shown by the unit (in flight) live in one atomic word, so every step below moves both at
// once and no interleaving of the two threads can lose or duplicate a value:
//   offer        idle -> pending, or drops a pending value the unit will show anyway;
//   takePending  pending -> in flight (the value is read once, and that one is written);
//   readFromUnit confirms the value in flight, ignores other values meanwhile, else reports a
//                change made on the unit;
//   readWhileHeld as readFromUnit, with a pending value that may not be written yet standing
//                for one in flight;
//   watchdog     ends an in-flight value the unit shows, or queues it again when nothing newer
//                is pending; it never discards or overtakes a newer pending value.
class HidRawExchange
{
public:
    static constexpr int none = -1;

    enum class Reading
    {
        unchanged,     // the unit shows what it showed before
        changedOnUnit, // nothing in flight and a new value: a change made on the unit
        confirmed,     // the unit shows the value in flight
        ignored        // something else is in flight; the unit has not taken it yet
    };

    enum class WatchdogStep
    {
        idle,        // nothing in flight
        confirmed,   // the unit shows the value in flight; it is no longer in flight
        queuedAgain, // the value in flight is pending again, for the next write
        newerPending // a newer value waits to be written; nothing done
    };

    // Message thread. The raw value of a hub change. It is queued unless the unit ends up showing
    // it anyway: the value in flight while one is, else the value the unit shows. In that case a
    // value queued earlier is dropped, since the hub no longer holds it.
    void offer (int raw) noexcept;

    // Message thread. Queues the raw value whatever the unit shows (the values sent on attach).
    void queue (int raw) noexcept;

    // HID thread. Takes the pending value and records it as in flight; none when nothing waits.
    int takePending() noexcept;

    // HID thread. A raw value read from a frame of the unit.
    Reading readFromUnit (int raw) noexcept;

    // HID thread. As readFromUnit, for a field whose pending value may not be written yet: while
    // it waits, it stands for the unit like a value in flight, so the unit's other values are not
    // changes made on the unit, and the unit showing it already makes the write unnecessary.
    Reading readWhileHeld (int raw) noexcept;

    // Message thread, about once a second while a value is in flight.
    WatchdogStep watchdog() noexcept;

    // The latest change made on the unit; none before one.
    int getReceivedRaw() const noexcept { return receivedRaw.load(); }
    int getPendingRaw() const noexcept;
    int getSentRaw() const noexcept;
    bool isPending() const noexcept { return getPendingRaw() != none; }
    bool isInFlight() const noexcept { return getSentRaw() != none; }

private:
    static std::uint64_t pack (int pending, int sent) noexcept;
    static int pendingOf (std::uint64_t word) noexcept;
    static int sentOf (std::uint64_t word) noexcept;

    std::atomic<int> unitRaw { none };
    std::atomic<int> receivedRaw { none };
    std::atomic<std::uint64_t> link { pack (none, none) };
};
} // namespace juce
