/*
 * Builds a fake hidraw environment in a temporary folder. addDevice writes a sysfs HID device
 * directory with a uevent and a report descriptor, links it from a class entry and can add a node
 * under dev. options() points the platform at this tree and routes its opens through openNode.
 * Each open hands out one end of a new socket pair and files the other end under the node's name,
 * so the test can play the unit. The mutex guards that map because opens arrive from the
 * platforms' threads. Destruction closes the ends still held and deletes the folder.
 */
#include "support/FakeHidrawTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace juce;

namespace tarnel::test
{
const std::vector<uint8> unitDescriptor = { 0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
                                            0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0 };

FakeHidrawTree::FakeHidrawTree()
    : root (File::createTempFile ("hidraw-tree"))
{
    // createDirectory also makes the missing parents, so the unused temp name becomes the root
    // folder here.
    root.getChildFile ("sys/class/hidraw").createDirectory();
    root.getChildFile ("dev").createDirectory();
}

FakeHidrawTree::~FakeHidrawTree()
{
    // Holding the lock keeps an open on another thread from adding an end while the ends are
    // closed.
    const std::lock_guard<std::mutex> sl (lock);
    for (auto& [node, fds] : ends)
        for (auto fd : fds)
            ::close (fd);
    root.deleteRecursively();
}

void FakeHidrawTree::addDevice (const String& node,
                                uint16 vendor,
                                uint16 product,
                                int instance,
                                const std::vector<uint8>& descriptor,
                                bool withNode,
                                const String& uevent)
{
    // The directory name carries the ids in hex: vendor 0x1209, product 0x7A11 and instance 1 give
    // "0003:1209:7A11.0001". The default uevent widens them to eight digits.
    const auto hidDirectory = root.getChildFile ("sys/devices/pci0000:00/usb1/1-1/1-1:1.0")
                                  .getChildFile (String::formatted ("0003:%04X:%04X.%04X", vendor, product, instance));
    hidDirectory.createDirectory();
    hidDirectory.getChildFile ("uevent").replaceWithText (
        uevent.isNotEmpty() ? uevent : String::formatted ("DRIVER=hid-generic\nHID_ID=0003:%08X:%08X\nHID_NAME=Test\n", vendor, product));
    hidDirectory.getChildFile ("report_descriptor").replaceWithData (descriptor.data(), descriptor.size());

    const auto classEntry = root.getChildFile ("sys/class/hidraw").getChildFile (node);
    classEntry.createDirectory();
    // On failure, ASSERT_TRUE returns from this function, so no node is made.
    ASSERT_TRUE (hidDirectory.createSymbolicLink (classEntry.getChildFile ("device"), true));
    // With withNode false the device is listed in sysfs but has no node to open.
    if (withNode)
        nodeFile (node).create();
}

void FakeHidrawTree::removeDevice (const String& node)
{
    // Only the class entry and the node go, and any ends already opened stay open.
    root.getChildFile ("sys/class/hidraw").getChildFile (node).deleteRecursively();
    nodeFile (node).deleteFile();
}

HidrawPlatform::Options FakeHidrawTree::options()
{
    HidrawPlatform::Options o;
    o.sysfsRoot = root.getChildFile ("sys");
    o.deviceDirectory = root.getChildFile ("dev");
    o.useUdevMonitor = false;
    o.watchDeviceDirectory = false;
    // Udev and directory watching are off, so the platform sees changes only by rescanning every
    // 20 ms.
    o.rescanIntervalMs = 20;
    // The lambda captures this, so the options must not be used after the tree is destroyed.
    o.openNode = [this] (const File& node, int flags) { return openNode (node, flags); };
    return o;
}

File FakeHidrawTree::nodeFile (const String& node) const
{
    return root.getChildFile ("dev").getChildFile (node);
}

int FakeHidrawTree::unitEnd (const String& node)
{
    const std::lock_guard<std::mutex> sl (lock);
    const auto found = ends.find (node);
    // Gives -1 both for a node never opened and for one unplugged since.
    return found != ends.end() && ! found->second.empty() ? found->second.back() : -1;
}

std::vector<int> FakeHidrawTree::unitEnds (const String& node)
{
    const std::lock_guard<std::mutex> sl (lock);
    const auto found = ends.find (node);
    return found != ends.end() ? found->second : std::vector<int> {};
}

void FakeHidrawTree::unplugUnitEnd (const String& node)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Closing the unit's ends is what the platform's ends see as the device hanging up. Erasing
    // the entry makes unitEnd return -1 again.
    for (auto fd : ends[node])
        ::close (fd);
    ends.erase (node);
}

int FakeHidrawTree::openNode (const File& node, int flags)
{
    // Flags are recorded even when the open is then refused.
    lastFlags = flags;
    const int refusal = refuseWith.load();
    // A nonzero refuseWith fails every open with that errno. Otherwise only a missing node fails,
    // with ENOENT.
    if (refusal != 0 || ! node.exists())
    {
        errno = refusal != 0 ? refusal : ENOENT;
        return -1;
    }

    int pair[2];
    // Carries the caller's O_NONBLOCK and O_CLOEXEC over to the socket. For example, O_RDWR |
    // O_NONBLOCK gives SOCK_SEQPACKET | SOCK_NONBLOCK.
    const int type = SOCK_SEQPACKET | ((flags & O_NONBLOCK) != 0 ? SOCK_NONBLOCK : 0) | ((flags & O_CLOEXEC) != 0 ? SOCK_CLOEXEC : 0);
    if (::socketpair (AF_UNIX, type, 0, pair) != 0)
        return -1;

    const std::lock_guard<std::mutex> sl (lock);
    // Keyed by file name, so repeated opens of one node append in order and unitEnd reads the
    // last.
    ends[node.getFileName()].push_back (pair[1]);
    // The caller owns this end. The test reaches the other through unitEnd or unitEnds.
    return pair[0];
}
} // namespace tarnel::test
