#include "kv_core/HidOwnershipLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace juce
{
namespace
{
// Read-only and non-blocking: the lock needs a descriptor, nothing more. On a device node this
// neither takes the device's reports from anyone nor waits for the device.
int openForLocking (const File& lockFile)
{
    return ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

bool lockWithoutWaiting (int fd, int operation)
{
    for (;;)
    {
        if (::flock (fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}
} // namespace

HidOwnershipLock::~HidOwnershipLock()
{
    release();
}

bool HidOwnershipLock::tryAcquire (const File& lockFile)
{
    if (fd >= 0 || lockFile == File())
        return true;

    const int candidate = openForLocking (lockFile);
    if (candidate < 0)
        return false;

    if (! lockWithoutWaiting (candidate, LOCK_EX))
    {
        ::close (candidate);
        return false;
    }
    fd = candidate;
    return true;
}

void HidOwnershipLock::release()
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

bool HidOwnershipLock::isFree (const File& lockFile)
{
    if (lockFile == File())
        return true;

    const int probe = openForLocking (lockFile);
    if (probe < 0)
        return false;

    // A shared lock is refused only while someone holds the exclusive one, and two lookers do not
    // stand in each other's way.
    const bool free = lockWithoutWaiting (probe, LOCK_SH);
    ::close (probe);
    return free;
}
} // namespace juce
