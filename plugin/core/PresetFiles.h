#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Preset files: the saved state's bytes in a file of the user's choosing, with the extension
// ".kvrp". Only files are handled here; the dialogs that choose them belong to the instance.
class TarnelPresetFiles
{
public:
    static constexpr const char* extension = ".kvrp";
    static constexpr const char* pattern = "*.kvrp";

    // The file a save really writes: the chosen one with its extension (the part of the name after
    // its last ".") replaced by ".kvrp", in the same folder.
    static juce::File targetFor (const juce::File& chosen);

    // Whether saving to the chosen file would replace an existing one: the question before a save
    // is about the file really written, not about the name as typed.
    static bool wouldReplace (const juce::File& chosen);

    // Writes the bytes in one piece through a hidden temporary file in the target's folder that
    // then replaces the target, so a failed write leaves an existing file as it was. False when
    // nothing was written (an empty state is never written).
    static bool save (const juce::File& target, const juce::MemoryBlock& state);

    // The whole file, or nothing when it is missing, a folder, unreadable, read short, or far
    // larger than any state.
    static std::optional<juce::MemoryBlock> load (const juce::File& file);
};
