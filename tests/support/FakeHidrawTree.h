#pragma once

#include "kv_core/HidrawPlatform.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace tarnel::test
{
// The unit's USB ids, as the registry matches them.
constexpr juce::uint16 unitVendorId = 0x1209;
constexpr juce::uint16 unitProductId = 0x7A11;

// A report descriptor with 64-byte input and output reports, as the unit declares.
extern const std::vector<juce::uint8> unitDescriptor;

// A sysfs tree and a device directory in a temporary folder. Opening a node gives one end of a
// SOCK_SEQPACKET socket pair, which keeps report boundaries as hidraw does; the test plays the
// unit on the other end. Like hidraw, a node may be open several times at once (by several
// platforms), each open with an end of its own.
class FakeHidrawTree
{
public:
    FakeHidrawTree();
    ~FakeHidrawTree();

    FakeHidrawTree (const FakeHidrawTree&) = delete;
    FakeHidrawTree& operator= (const FakeHidrawTree&) = delete;

    void addDevice (const juce::String& node,
                    juce::uint16 vendor,
                    juce::uint16 product,
                    int instance = 1,
                    const std::vector<juce::uint8>& descriptor = unitDescriptor,
                    bool withNode = true,
                    const juce::String& uevent = {});

    void removeDevice (const juce::String& node);

    juce::HidrawPlatform::Options options();

    juce::File nodeFile (const juce::String& node) const;

    // The unit's end of the node's latest open; -1 before the node was opened.
    int unitEnd (const juce::String& node);
    // The unit's ends of every open of the node, oldest first.
    std::vector<int> unitEnds (const juce::String& node);

    // Hangs up every open of the node.
    void unplugUnitEnd (const juce::String& node);

    // Atomic: several platforms, each on its own HID thread, may open nodes at once.
    std::atomic<int> lastFlags { 0 };
    std::atomic<int> refuseWith { 0 }; // an errno to refuse every open with

private:
    int openNode (const juce::File& node, int flags);

    juce::File root;
    std::mutex lock;
    std::map<juce::String, std::vector<int>> ends;
};
} // namespace tarnel::test
