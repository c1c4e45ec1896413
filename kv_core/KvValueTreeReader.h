#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace juce
{
// Reads the framework's binary value-tree form (as ValueTree::writeToStream writes it) from bytes
// that may be truncated, oversized or hostile. The framework's own reader trusts every count in
// the stream, so a few crafted bytes can make it allocate without bound or loop for minutes; this
// one checks every count and length against the bytes really there, caps nesting and the number of
// items, and rejects the whole block on the first fault (the result is then an invalid tree).
// A well-formed block gives the same tree as ValueTree::readFromStream; bytes after the root tree
// are ignored, as the framework ignores them.
class KvValueTreeReader
{
public:
    struct Limits
    {
        int maxDepth = 32;      // nesting of trees, and of arrays within property values
        int maxItems = 1 << 16; // trees, properties and array elements together
        // Properties of one tree: the framework looks a name up by walking the tree's list, so a
        // tree with tens of thousands of them would take seconds to build.
        int maxProperties = 256;
    };

    static ValueTree read (const void* data, size_t numBytes);
    static ValueTree read (const void* data, size_t numBytes, Limits limits);

    // True for canonical UTF-8 only, as the framework writes it. The framework's String walks
    // other bytes past their end, so text from outside is checked with this before it becomes one.
    static bool isValidUtf8 (const void* text, size_t numBytes);
};
} // namespace juce
