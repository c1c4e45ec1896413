/*
 * Finds hidraw devices with the wanted vendor and product ids by reading sysfs, and keeps one
 * Device record for each match; everything runs from runSlice on one thread. A rescan compares the
 * tree with the known devices: missing devices are removed, new ones get the next reference, and
 * each change is queued in pendingEvents. runSlice hands those events to the arrival or removal
 * callback only after its own work, so no callback runs inside a scan. Rescans are triggered by
 * the udev monitor, else by the inotify directory watch, else by a timer. open must come before
 * any device is found, and close forgets all devices without sending removal events.
 */
#include "kv_core/HidrawPlatform.h"

#include "kv_core/HidReportDescriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if TARNEL_HAVE_UDEV
#include <libudev.h>
#endif

namespace juce
{
namespace
{
// A flooding device must not keep the thread from its passes.
constexpr int maxReadsPerSlice = 64;

// The kernel's limit for report descriptors; sysfs attributes are no longer.
constexpr size_t maxDescriptorSize = HID_MAX_DESCRIPTOR_SIZE;

// Without a wake-up descriptor nothing could end a wait early, so no wait is longer than this.
constexpr int unwakeableWaitMs = 10;

// Reads at most maxBytes, looping over short reads and retrying on EINTR. A file that cannot be
// opened gives an empty vector, and a read error keeps whatever arrived before it. The buffer is
// allocated at the cap and then shrunk to the bytes that arrived, since a sysfs attribute's size
// is not known in advance.
std::vector<uint8> readSmallFile (const File& file, size_t maxBytes)
{
    std::vector<uint8> bytes;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;

    bytes.resize (maxBytes);
    size_t filled = 0;
    while (filled < maxBytes)
    {
        const auto n = ::read (fd, bytes.data() + filled, maxBytes - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += static_cast<size_t> (n);
    }
    ::close (fd);
    bytes.resize (filled);
    return bytes;
}

// Follows symlinks, so the class entry's device link becomes the HID parent's real sysfs path; the
// result is empty when the link is broken or gone.
String realPathOf (const File& file)
{
    char resolved[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return String::fromUTF8 (resolved);
}

// Used whenever Options gives no openNode.
int openNodeDefault (const File& node, int flags)
{
    return ::open (node.getFullPathName().toRawUTF8(), flags);
}

uint32 millisecondsNow()
{
    return Time::getMillisecondCounter();
}

constexpr std::string_view hidIdKey = "HID_ID=";

// Blanks around a uevent line, as text tools trim them; line breaks end the line before.
bool isBlank (uint8 c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Refuses an empty field or one longer than eight digits, so the shifted value always fits in
// uint32. For example "00001209" gives 0x1209, while "12G" gives nothing.
std::optional<uint32> parseHexField (const uint8* begin, const uint8* end)
{
    if (begin == end || end - begin > 8)
        return std::nullopt;

    uint32 value = 0;
    for (const auto* c = begin; c < end; ++c)
    {
        const auto digit = CharacterFunctions::getHexDigitValue (*c);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | static_cast<uint32> (digit);
    }
    return value;
}
} // namespace

// One matched hidraw node. fd stays -1 until openDevice. buffer, bufferSize and callback belong to
// the caller and are set only by registerInputReportCallback. scratch takes each read before it is
// copied into buffer.
struct HidrawPlatform::Device
{
    DeviceRef ref = 0;
    String identity;
    File node;
    File hidParent;
    int fd = -1;
    // openDevice clears this flag, so sizes first read from sysfs while the device was closed are
    // read again through the ioctl.
    bool sizesRead = false;
    HidReportDescriptor::Sizes sizes;
    uint8* buffer = nullptr;
    int64 bufferSize = 0;
    InputReportCallback callback = nullptr;
    void* context = nullptr;
    std::vector<uint8> scratch;
};

// The udev monitor: its descriptor turns readable when a hidraw device was added or removed.
struct HidrawPlatform::Monitor
{
#if TARNEL_HAVE_UDEV
    // Any failure here leaves monitor null, so getFd returns -1 and open falls back to the
    // directory watch or to the timer.
    Monitor()
    {
        if ((udevContext = udev_new()) == nullptr)
            return;
        monitor = udev_monitor_new_from_netlink (udevContext, "udev");
        // Only hidraw events are wanted. If the filter cannot be set or receiving cannot be
        // enabled, the monitor is of no use and is released.
        if (monitor != nullptr && (udev_monitor_filter_add_match_subsystem_devtype (monitor, "hidraw", nullptr) < 0 ||
                                   udev_monitor_enable_receiving (monitor) < 0))
        {
            udev_monitor_unref (monitor);
            monitor = nullptr;
        }
    }

    ~Monitor()
    {
        if (monitor != nullptr)
            udev_monitor_unref (monitor);
        if (udevContext != nullptr)
            udev_unref (udevContext);
    }

    int getFd() const
    {
        return monitor != nullptr ? udev_monitor_get_fd (monitor) : -1;
    }

    // True when at least one event was waiting.
    bool drain()
    {
        bool any = false;
        while (monitor != nullptr)
        {
            auto* device = udev_monitor_receive_device (monitor);
            if (device == nullptr)
                break;
            udev_device_unref (device);
            any = true;
        }
        return any;
    }

    Monitor (const Monitor&) = delete;
    Monitor& operator= (const Monitor&) = delete;

    udev* udevContext = nullptr;
    udev_monitor* monitor = nullptr;
#else
    int getFd() const
    {
        return -1;
    }
    bool drain()
    {
        return false;
    }
#endif
};

// The device directory under inotify: its descriptor turns readable when an entry there was made,
// changed or removed.
struct HidrawPlatform::NodeWatch
{
    explicit NodeWatch (const File& directory)
    {
        // The descriptor is non-blocking, so drain can read until EAGAIN. If the watch cannot be
        // added, fd becomes -1 and open drops this watch.
        fd = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0 && ::inotify_add_watch (fd,
                                            directory.getFullPathName().toRawUTF8(),
                                            IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO) < 0)
        {
            ::close (fd);
            fd = -1;
        }
    }

    ~NodeWatch()
    {
        if (fd >= 0)
            ::close (fd);
    }

    NodeWatch (const NodeWatch&) = delete;
    NodeWatch& operator= (const NodeWatch&) = delete;

    // True when a hidraw node came, changed or went, or when events were lost. Once the directory
    // itself has gone the watch has ended.
    bool drain()
    {
        bool hidrawChanged = false;
        alignas (inotify_event) char buffer[4096];
        for (;;)
        {
            const auto n = ::read (fd, buffer, sizeof (buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;

            const auto filled = static_cast<size_t> (n);
            // Each record is an inotify_event header followed by event.len bytes of name. A record
            // whose name would run past the bytes read ends the parse of this buffer. The header
            // is copied out with memcpy rather than read through a cast pointer.
            for (size_t offset = 0; offset + sizeof (inotify_event) <= filled;)
            {
                inotify_event event {};
                std::memcpy (&event, buffer + offset, sizeof (event));
                const auto nameOffset = offset + sizeof (inotify_event);
                if (event.len > filled - nameOffset)
                    break;

                const auto* name = buffer + nameOffset;
                // The name is NUL-padded up to event.len, so strnlen keeps the comparison inside
                // the record.
                const auto nameLength = ::strnlen (name, event.len);
                // IN_Q_OVERFLOW means events were dropped, and only a rescan can catch up.
                // IN_IGNORED means the watch has gone. For example "hidraw3" counts as a change,
                // while "event5" does not.
                if ((event.mask & (IN_Q_OVERFLOW | IN_IGNORED)) != 0 || (nameLength >= 6 && std::strncmp (name, "hidraw", 6) == 0))
                    hidrawChanged = true;
                if ((event.mask & IN_IGNORED) != 0)
                    ended = true;
                offset = nameOffset + event.len;
            }
        }
        return hidrawChanged;
    }

    int fd = -1;
    bool ended = false;
};

HidrawPlatform::HidrawPlatform()
    : HidrawPlatform (Options {})
{
}

HidrawPlatform::HidrawPlatform (Options optionsToUse)
    : options (std::move (optionsToUse))
{
    if (! options.openNode)
        options.openNode = openNodeDefault;
    // If eventfd fails, wakeFd stays -1, and an untimed slice then waits at most unwakeableWaitMs.
    wakeFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HidrawPlatform::~HidrawPlatform()
{
    // close runs first, so the device descriptors are closed before the wake descriptor.
    close();
    if (wakeFd >= 0)
        ::close (wakeFd);
}

void HidrawPlatform::rescan()
{
    // Only sets the flag; the scan itself happens in the next slice, on the slice's thread.
    rescanDue = true;
}

bool HidrawPlatform::parseHidId (const void* uevent, size_t numBytes, uint16& vendorId, uint16& productId)
{
    // Looks only at text before the first NUL. Lines end at LF or CR and are trimmed of blanks.
    // The first line that starts with HID_ID= decides the result, and a malformed HID_ID line
    // returns false without looking at later lines.
    if (uevent == nullptr)
        return false;

    const auto* const text = static_cast<const uint8*> (uevent);
    const auto* const end = std::find (text, text + numBytes, uint8 { 0 });
    for (const auto* line = text; line < end;)
    {
        const auto* lineEnd = std::find_if (line, end, [] (uint8 c) { return c == '\n' || c == '\r'; });
        const auto* const next = lineEnd == end ? end : lineEnd + 1;
        while (line < lineEnd && isBlank (*line))
            ++line;
        while (lineEnd > line && isBlank (lineEnd[-1]))
            --lineEnd;

        if (static_cast<size_t> (lineEnd - line) < hidIdKey.size() || ! std::equal (hidIdKey.begin(), hidIdKey.end(), line))
        {
            line = next;
            continue;
        }

        // Bus, vendor and product, each of one to eight hex digits.
        std::array<uint32, 3> ids {};
        size_t numIds = 0;
        // Splits the line at ':'. For example "0003:00001209:00007A11" gives 0x3, 0x1209 and
        // 0x7A11, so vendor 0x1209 and product 0x7A11. A fourth field, or an empty or non-hex
        // field, refuses the line.
        for (const auto* field = line + hidIdKey.size();;)
        {
            const auto* const fieldEnd = std::find (field, lineEnd, uint8 { ':' });
            const auto id = parseHexField (field, fieldEnd);
            if (! id.has_value() || numIds == ids.size())
                return false;
            ids[numIds++] = *id;
            if (fieldEnd == lineEnd)
                break;
            field = fieldEnd + 1;
        }
        // Fewer than three fields, or a vendor or product id that does not fit in 16 bits, also
        // refuses the line.
        if (numIds != ids.size() || ids[1] > 0xFFFF || ids[2] > 0xFFFF)
            return false;

        vendorId = static_cast<uint16> (ids[1]);
        productId = static_cast<uint16> (ids[2]);
        return true;
    }
    return false;
}

// Stores the match and the callbacks, then picks the first change source that works: the udev
// monitor, else the directory watch, else none, in which case runSlice rescans by timer. Returns
// true whatever the outcome. The first scan happens in the next slice and reports devices already
// present as arrivals.
bool HidrawPlatform::open (uint16 vendorId, uint16 productId, DeviceCallback arrival, DeviceCallback removal, void* context)
{
    matchVendorId = vendorId;
    matchProductId = productId;
    arrivalCallback = arrival;
    removalCallback = removal;
    callbackContext = context;

    if (options.useUdevMonitor)
    {
        monitor = std::make_unique<Monitor>();
        if (monitor->getFd() < 0)
            monitor.reset();
    }
    if (monitor == nullptr && options.watchDeviceDirectory)
    {
        nodeWatch = std::make_unique<NodeWatch> (options.deviceDirectory);
        if (nodeWatch->fd < 0)
            nodeWatch.reset();
    }

    matching = true;
    rescanDue = true;
    return true;
}

void HidrawPlatform::close()
{
    // Forgets every device without queuing removal events. wakeFd stays open, so a later open can
    // use it again.
    for (auto& device : devices)
        if (device->fd >= 0)
            ::close (device->fd);
    devices.clear();
    vanished.clear();
    pendingEvents.clear();
    monitor.reset();
    nodeWatch.reset();
    matching = false;
}

// Order: a due rescan first, then delivery of the queued events. If any events were delivered, the
// slice returns without polling, so the caller can act on them before any wait.
void HidrawPlatform::runSlice (int maxMilliseconds)
{
    auto deliverPending = [this]
    {
        const auto events = std::exchange (pendingEvents, {});
        for (auto& [arrived, device] : events)
            if (auto callback = arrived ? arrivalCallback : removalCallback)
                callback (callbackContext, 0, device);
        return ! events.empty();
    };

    // Nothing tells of arrivals: the tree is read at the rescan interval.
    const bool rescansByTime = matching && monitor == nullptr && nodeWatch == nullptr;
    if (rescansByTime && static_cast<int> (millisecondsNow() - lastRescan) >= options.rescanIntervalMs)
        rescanDue = true;

    if (matching && rescanDue)
        rescanTree();
    if (deliverPending())
        return;

    // A negative limit means no time limit: wait until woken when wake() can end the wait, else at
    // most unwakeableWaitMs. With timed rescans the wait also ends at the next rescan. For
    // example, with a 1000 ms interval, 300 ms since the last rescan and a limit of -1, the
    // timeout is 700.
    auto timeout = maxMilliseconds < 0 ? (wakeFd >= 0 ? -1 : unwakeableWaitMs) : maxMilliseconds;
    if (rescansByTime)
    {
        const auto untilRescan = jmax (0, options.rescanIntervalMs - static_cast<int> (millisecondsNow() - lastRescan));
        timeout = timeout < 0 ? untilRescan : jmin (timeout, untilRescan);
    }

    std::vector<pollfd> fds;
    // References are kept rather than pointers, because the callbacks and removals made during
    // this pass may erase Device records.
    std::vector<DeviceRef> polledDevices;
    if (wakeFd >= 0)
        fds.push_back ({ wakeFd, POLLIN, 0 });
    // Each index records where a descriptor sits in fds, so its revents can be found after the
    // poll.
    const auto monitorIndex = fds.size();
    if (monitor != nullptr)
        fds.push_back ({ monitor->getFd(), POLLIN, 0 });
    const auto nodeWatchIndex = fds.size();
    if (nodeWatch != nullptr)
        fds.push_back ({ nodeWatch->fd, POLLIN, 0 });
    const auto firstDeviceIndex = fds.size();
    for (auto& device : devices)
    {
        if (device->fd >= 0 && device->callback != nullptr)
        {
            fds.push_back ({ device->fd, POLLIN, 0 });
            polledDevices.push_back (device->ref);
        }
    }

    // A timeout or an error, EINTR included, ends the slice without reading anything.
    if (::poll (fds.data(), static_cast<nfds_t> (fds.size()), timeout) <= 0)
        return;

    // Resets the eventfd counter so that the next poll does not return at once.
    if (wakeFd >= 0 && fds[0].revents != 0)
        drainWakeups();

    if (monitor != nullptr && fds[monitorIndex].revents != 0 && monitor->drain())
        rescanTree();

    if (nodeWatch != nullptr && fds[nodeWatchIndex].revents != 0)
    {
        if (nodeWatch->drain())
            rescanTree();
        // Once the watch has ended it is dropped, and later slices fall back to timed rescans.
        if (nodeWatch->ended)
            nodeWatch.reset();
    }

    for (size_t i = 0; i < polledDevices.size(); ++i)
    {
        const auto revents = fds[firstDeviceIndex + i].revents;
        if (revents == 0)
            continue;

        const auto ref = polledDevices[i];
        bool stillThere = true;
        // Reading comes first. readReports returns false when it has already removed the device on
        // end of file, ENODEV or EIO, so a hang-up in the same pass does not remove it a second
        // time.
        if ((revents & POLLIN) != 0)
            stillThere = readReports (ref);
        if (stillThere && (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            removeDevice (ref);
    }

    // Delivers the events queued by this pass's rescans and removals.
    deliverPending();
}

void HidrawPlatform::wake()
{
    const uint64 one = 1;
    // Adds one to the eventfd counter, which makes a waiting poll in runSlice return.
    if (wakeFd >= 0 && ::write (wakeFd, &one, sizeof (one)) < 0)
    {
        // Already signalled: the counter is full, and a slice returns at once either way.
    }
}

bool HidrawPlatform::isDevice (DeviceRef device)
{
    const auto* found = find (device);
    // The device must still be known and its node must still exist on disk.
    return found != nullptr && found->node.exists();
}

bool HidrawPlatform::openDevice (DeviceRef ref)
{
    auto* device = find (ref);
    if (device == nullptr)
        return false;
    // Opening an open device succeeds without reopening it.
    if (device->fd >= 0)
        return true;

    // A refused open (permissions, node gone) is a failed open.
    const int fd = options.openNode (device->node, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    device->fd = fd;
    device->sizesRead = false;
    readSizes (*device);
    return true;
}

// Also drops the callback, so runSlice stops polling this device. The device stays known, and a
// later removal will not add it to vanished, since its fd is -1.
void HidrawPlatform::closeDevice (DeviceRef ref)
{
    if (auto* device = find (ref))
    {
        if (device->fd >= 0)
            ::close (device->fd);
        device->fd = -1;
        device->callback = nullptr;
        device->buffer = nullptr;
        device->bufferSize = 0;
    }
}

std::optional<int64> HidrawPlatform::getMaxInputReportSize (DeviceRef ref)
{
    auto* device = find (ref);
    if (device == nullptr)
        return std::nullopt;
    // Sizes are read lazily. Before openDevice they come from sysfs; after it they come from the
    // ioctl.
    readSizes (*device);
    return device->sizes.maxInputReportSize;
}

std::optional<int64> HidrawPlatform::getMaxOutputReportSize (DeviceRef ref)
{
    auto* device = find (ref);
    if (device == nullptr)
        return std::nullopt;
    readSizes (*device);
    return device->sizes.maxOutputReportSize;
}

void HidrawPlatform::registerInputReportCallback (DeviceRef ref,
                                                  uint8* buffer,
                                                  int64 bufferSize,
                                                  InputReportCallback callback,
                                                  void* context)
{
    auto* device = find (ref);
    if (device == nullptr)
        return;

    // A null buffer or callback, or a size of zero or less, unregisters the device instead.
    const bool usable = buffer != nullptr && callback != nullptr && bufferSize > 0;
    device->buffer = usable ? buffer : nullptr;
    device->bufferSize = usable ? bufferSize : 0;
    device->callback = usable ? callback : nullptr;
    device->context = context;
    // One byte more than expected, so a longer report shows as longer rather than cut to size.
    device->scratch.assign (usable ? static_cast<size_t> (bufferSize) + 1 : 0, 0);
}

bool HidrawPlatform::setReport (DeviceRef ref, ReportType type, uint32 reportId, const uint8* data, int64 length)
{
    auto* device = find (ref);
    // Only output reports on an open device are sent.
    if (device == nullptr || device->fd < 0 || type != ReportType::output || length < 0 || (length > 0 && data == nullptr))
        return false;

    // The report is written as the report id byte followed by the data, so id 0 with 3 bytes of
    // data becomes a 4-byte write. Only the low byte of reportId is sent. A short write counts as
    // failure.
    std::vector<uint8> bytes (static_cast<size_t> (length) + 1);
    bytes[0] = static_cast<uint8> (reportId);
    if (length > 0)
        std::memcpy (bytes.data() + 1, data, static_cast<size_t> (length));

    for (;;)
    {
        const auto written = ::write (device->fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        return written == static_cast<ssize_t> (bytes.size());
    }
}

File HidrawPlatform::getOwnershipLockFile (DeviceRef ref)
{
    const auto* device = find (ref);
    return device != nullptr ? device->node : File();
}

std::vector<HidrawPlatform::Found> HidrawPlatform::scanTree() const
{
    std::vector<Found> found;
    // The identity is the node name plus the HID parent's resolved path, in the form
    // name@parentPath. The uevent file is read up to 8192 bytes.
    const auto classDirectory = options.sysfsRoot.getChildFile ("class").getChildFile ("hidraw");
    for (const auto& entry : classDirectory.findChildFiles (File::findFilesAndDirectories, false, "hidraw*"))
    {
        const auto name = entry.getFileName();
        const auto hidParent = entry.getChildFile ("device");
        const auto parentPath = realPathOf (hidParent);
        if (parentPath.isEmpty())
            continue;

        const auto uevent = readSmallFile (hidParent.getChildFile ("uevent"), 8192);
        uint16 vendor = 0;
        uint16 product = 0;
        if (! parseHidId (uevent.data(), uevent.size(), vendor, product) || vendor != matchVendorId || product != matchProductId)
            continue;

        // Not there yet: udev creates the node before it announces the device.
        const auto node = options.deviceDirectory.getChildFile (name);
        if (! node.exists())
            continue;

        found.push_back ({ name + "@" + parentPath, node, File (parentPath) });
    }
    return found;
}

// Removes known devices that are missing from the tree. It then forgets vanished identities whose
// entry has gone, so a device with that identity can arrive again later. Last, it adds each found
// entry that is neither known nor vanished and queues an arrival for it.
void HidrawPlatform::rescanTree()
{
    rescanDue = false;
    lastRescan = millisecondsNow();
    const auto found = scanTree();
    auto isFound = [&found] (const String& identity)
    { return std::any_of (found.begin(), found.end(), [&identity] (const Found& f) { return f.identity == identity; }); };

    std::vector<DeviceRef> gone;
    for (auto& device : devices)
        if (! isFound (device->identity))
            gone.push_back (device->ref);
    for (auto ref : gone)
        removeDevice (ref);

    vanished.erase (std::remove_if (vanished.begin(), vanished.end(), [&isFound] (const String& identity) { return ! isFound (identity); }),
                    vanished.end());

    for (const auto& entry : found)
    {
        const bool known = std::any_of (devices.begin(), devices.end(), [&entry] (const auto& d) { return d->identity == entry.identity; });
        const bool failed = std::find (vanished.begin(), vanished.end(), entry.identity) != vanished.end();
        if (known || failed)
            continue;

        auto device = std::make_unique<Device>();
        device->ref = nextDevice++;
        device->identity = entry.identity;
        device->node = entry.node;
        device->hidParent = entry.hidParent;
        pendingEvents.emplace_back (true, device->ref);
        devices.push_back (std::move (device));
    }
}

HidrawPlatform::Device* HidrawPlatform::find (DeviceRef ref)
{
    for (auto& device : devices)
        if (device->ref == ref)
            return device.get();
    return nullptr;
}

// Prefers the kernel's descriptor through the ioctl when the device is open, else the sysfs
// report_descriptor. A size outside 1 to maxDescriptorSize skips the ioctl. The parse result is
// cached even when both sources failed and the descriptor is empty.
void HidrawPlatform::readSizes (Device& device)
{
    if (device.sizesRead)
        return;

    std::vector<uint8> descriptor;
    int size = 0;
    if (device.fd >= 0 && ::ioctl (device.fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && static_cast<size_t> (size) <= maxDescriptorSize)
    {
        hidraw_report_descriptor fromDevice {};
        fromDevice.size = static_cast<__u32> (size);
        if (::ioctl (device.fd, HIDIOCGRDESC, &fromDevice) == 0)
            descriptor.assign (fromDevice.value, fromDevice.value + size);
    }
    if (descriptor.empty())
        descriptor = readSmallFile (device.hidParent.getChildFile ("report_descriptor"), maxDescriptorSize);

    device.sizes = HidReportDescriptor::parse (descriptor.data(), descriptor.size());
    device.sizesRead = true;
}

// Does at most maxReadsPerSlice reads, and looks the device up again before each one, since the
// callback may close, unregister or remove it. Returns false only when the device is gone.
bool HidrawPlatform::readReports (DeviceRef ref)
{
    for (int i = 0; i < maxReadsPerSlice; ++i)
    {
        auto* device = find (ref);
        if (device == nullptr || device->fd < 0 || device->callback == nullptr)
            return device != nullptr;

        const auto n = ::read (device->fd, device->scratch.data(), device->scratch.size());
        if (n > 0)
        {
            const auto length = static_cast<int64> (n);
            // The caller's buffer gets at most bufferSize bytes, but the callback receives the
            // real length. For example, with bufferSize 64 a 65-byte read copies 64 bytes and
            // reports 65.
            std::memcpy (device->buffer, device->scratch.data(), static_cast<size_t> (jmin (length, device->bufferSize)));
            device->callback (device->context, 0, ref, ReportType::input, 0, device->buffer, length);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // End of file, ENODEV or EIO means the device is gone. Any other error keeps the device
        // and stops reading until the next poll.
        if (n == 0 || errno == ENODEV || errno == EIO)
        {
            removeDevice (ref);
            return false;
        }
        return true;
    }
    return true;
}

void HidrawPlatform::removeDevice (DeviceRef ref)
{
    const auto position = std::find_if (devices.begin(), devices.end(), [ref] (const auto& d) { return d->ref == ref; });
    if (position == devices.end())
        return;

    // Queues a removal event. An open device's identity goes into vanished, so a rescan does not
    // add it again while its sysfs entry still stands.
    if ((*position)->fd >= 0)
    {
        ::close ((*position)->fd);
        // Dead while its entry may still stand in the tree: not to be taken for a new arrival.
        vanished.push_back ((*position)->identity);
    }
    devices.erase (position);
    pendingEvents.emplace_back (false, ref);
}

void HidrawPlatform::drainWakeups()
{
    uint64 count = 0;
    // The descriptor is non-blocking, so the loop ends at EAGAIN once the counter has been reset.
    while (::read (wakeFd, &count, sizeof (count)) > 0)
    {
    }
}
} // namespace juce
