/*
 * Maps a chosen name to its ".kvrp" file and moves a whole state block between memory and that
 * file. The target is swapped in only after the temporary file has been written.
 */
#include "plugin/core/PresetFiles.h"

#include "plugin/core/StateFormat.h"

using namespace juce;

File TarnelPresetFiles::targetFor (const File& chosen)
{
    return chosen.withFileExtension (extension);
}

bool TarnelPresetFiles::wouldReplace (const File& chosen)
{
    return targetFor (chosen).exists();
}

bool TarnelPresetFiles::save (const File& target, const MemoryBlock& state)
{
    if (state.isEmpty())
        return false;

    TemporaryFile temporary (target, TemporaryFile::useHiddenFile);
    {
        FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (state.getData(), state.getSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

std::optional<MemoryBlock> TarnelPresetFiles::load (const File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;

    const auto size = file.getSize();
    // An empty file is rejected, and so is one larger than any state the format allows.
    if (size <= 0 || static_cast<uint64> (size) > TarnelStateFormat::maxStateBytes)
        return std::nullopt;

    FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    // At most maxStateBytes, so the size fits the stream's int.
    const auto numBytes = static_cast<int> (size);
    MemoryBlock bytes (static_cast<size_t> (numBytes));
    // A short read returns nothing, not a truncated block.
    if (in.read (bytes.getData(), numBytes) != numBytes)
        return std::nullopt;
    return bytes;
}
