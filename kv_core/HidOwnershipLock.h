#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
// The claim on one unit that holds machine-wide: an exclusive advisory lock (flock) on a file that
// stands for the unit: its device node for a real one, a file in the user's runtime folder for a
// simulated one. Every process on the computer, and every copy of the transport in one process (a
// host holding two of our plug-in binaries), sees it, so a unit has at most one owner. The kernel
// drops the lock when its holder releases it, closes it or dies, so no owner that has gone can
// keep a unit.
//
// A unit with no such file (an empty File) is never locked: whoever uses it keeps its own rule.
class HidOwnershipLock
{
public:
    HidOwnershipLock() = default;
    ~HidOwnershipLock();

    HidOwnershipLock (const HidOwnershipLock&) = delete;
    HidOwnershipLock& operator= (const HidOwnershipLock&) = delete;

    // True when this object now holds the unit's lock: it held it already, nobody held it, or the
    // unit has no lock file. False, holding nothing, when someone else holds it or the file cannot
    // be opened (a unit this process may not open is not one it can own).
    bool tryAcquire (const File& lockFile);

    void release();

    // Whether the unit could be claimed right now: nobody holds its lock (or it has none) and its
    // lock file opens. Looks without taking the lock from anyone.
    static bool isFree (const File& lockFile);

private:
    int fd = -1;
};
} // namespace juce
