#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <utility>
#include <vector>

class TarnelParamsManager;

// The saved state of an insert, as the host keeps it with a project and as a preset file holds it:
// the framework's binary value tree "TARNEL_1_0_0" with the 32 snapshots and the non-automatable
// values. Hosts keep these bytes for years, so types, names and order never change. Two forms of
// earlier releases are still read (the XML chunk and the tree "TARNEL_ALPHA") but never written.
// Every reader takes bytes from outside and survives anything: a block that is not a state changes
// nothing.
class TarnelStateFormat
{
public:
    // A state is about 125 kB; anything far larger is not one and is refused before it is read.
    static constexpr size_t maxStateBytes = size_t { 1 } << 20;

    static juce::ValueTree createTree (const TarnelParamsManager& model);
    // Replaces the block's contents with the state's bytes.
    static void write (const TarnelParamsManager& model, juce::MemoryBlock& dest);

    // The XML chunk of the earliest releases: a view type, a scale factor and live values. Only
    // what the editor can really be set to is kept; values that are not finite are dropped.
    struct LegacyChunk
    {
        std::optional<float> scaleFactor;
        std::optional<int> viewType;
        std::vector<std::pair<int, float>> values; // automatable index and value, in document order
    };
    static std::optional<LegacyChunk> readLegacyChunk (const void* data, size_t numBytes);
    static void applyLegacyValues (TarnelParamsManager& model, const LegacyChunk& chunk);

    // The tree forms, read with the bounded reader: an invalid tree when the bytes are not one.
    static juce::ValueTree readTree (const void* data, size_t numBytes);

    // Restores "TARNEL_1_0_0" or "TARNEL_ALPHA" into the model, framed by the model's loading
    // calls; a tree of any other type is ignored and touches nothing. True when it was restored.
    static bool restore (TarnelParamsManager& model, const juce::ValueTree& tree);

private:
    static void restoreCurrent (TarnelParamsManager& model, const juce::ValueTree& tree);
    static void restoreAlpha (TarnelParamsManager& model, const juce::ValueTree& tree);
    static void restoreSettings (TarnelParamsManager& model, const juce::ValueTree& settings, bool alpha);
};
