/*
 * Turns embedded binary path data into paths: the logo, the six icons and the digit pieces. Each
 * digit piece has its own data block, indexed by piece number in a table, and which pieces show a
 * digit comes from one bit mask per digit. Every lookup checks its range and gives an empty path
 * or list outside it. Every read goes through pathFromData, which leaves the path empty for null
 * or zero-length data.
 */
#include "kv_gui/KvArtwork.h"

#include "BinaryData.h"

namespace juce
{
namespace
{
// Pairs a data pointer with its byte size as the embedded data gives them; the int size is widened
// to size_t when read.
struct Block
{
    const char* data;
    int size;
};

// Entry p is the data of piece p, so the order must match the piece numbering in KvArtwork.h.
const Block digitBlocks[KvArtwork::numDigitPieces] = {
    { BinaryData::digit_segment_00_path, BinaryData::digit_segment_00_pathSize },
    { BinaryData::digit_segment_01_path, BinaryData::digit_segment_01_pathSize },
    { BinaryData::digit_segment_02_path, BinaryData::digit_segment_02_pathSize },
    { BinaryData::digit_segment_03_path, BinaryData::digit_segment_03_pathSize },
    { BinaryData::digit_segment_04_path, BinaryData::digit_segment_04_pathSize },
    { BinaryData::digit_segment_05_path, BinaryData::digit_segment_05_pathSize },
    { BinaryData::digit_segment_06_path, BinaryData::digit_segment_06_pathSize },
    { BinaryData::digit_segment_07_path, BinaryData::digit_segment_07_pathSize },
    { BinaryData::digit_segment_08_path, BinaryData::digit_segment_08_pathSize },
    { BinaryData::digit_segment_09_path, BinaryData::digit_segment_09_pathSize },
    { BinaryData::digit_segment_10_path, BinaryData::digit_segment_10_pathSize },
    { BinaryData::digit_segment_11_path, BinaryData::digit_segment_11_pathSize },
    { BinaryData::digit_segment_12_path, BinaryData::digit_segment_12_pathSize },
    { BinaryData::digit_segment_13_path, BinaryData::digit_segment_13_pathSize },
    { BinaryData::digit_segment_14_path, BinaryData::digit_segment_14_pathSize },
    { BinaryData::digit_segment_15_path, BinaryData::digit_segment_15_pathSize },
    { BinaryData::digit_segment_16_path, BinaryData::digit_segment_16_pathSize },
};

// Bit p set: piece p lit. The digits are drawn in the seven-segment manner, top and bottom bars
// and the middle bar each made of two pieces.
constexpr uint32 digitMasks[10] = {
    0x00FF, // 0: the outer ring
    0x000C, // 1: the right side
    0x0377, // 2
    0x033F, // 3
    0x038C, // 4
    0x03BB, // 5
    0x03FB, // 6
    0x000F, // 7
    0x03FF, // 8
    0x03BF, // 9
};

Path fromBlock (const Block& block)
{
    return KvArtwork::pathFromData (block.data, (size_t)block.size);
}
} // namespace

Path KvArtwork::pathFromData (const void* data, size_t size)
{
    // JUCE's reader stops at the end mark or at the end of the data, whichever comes first.
    Path path;
    // Null or empty data is never handed to the reader; the path then stays empty.
    if (data != nullptr && size > 0)
        path.loadPathFromData (data, size);
    return path;
}

Path KvArtwork::logo()
{
    return fromBlock ({ BinaryData::korvane_logo_path, BinaryData::korvane_logo_pathSize });
}

Path KvArtwork::icon (Icon which)
{
    switch (which)
    {
        case Icon::menu: return fromBlock ({ BinaryData::icon_menu_path, BinaryData::icon_menu_pathSize });
        case Icon::undo: return fromBlock ({ BinaryData::icon_undo_path, BinaryData::icon_undo_pathSize });
        case Icon::redo: return fromBlock ({ BinaryData::icon_redo_path, BinaryData::icon_redo_pathSize });
        case Icon::usb: return fromBlock ({ BinaryData::icon_usb_path, BinaryData::icon_usb_pathSize });
        case Icon::previous: return fromBlock ({ BinaryData::icon_previous_path, BinaryData::icon_previous_pathSize });
        case Icon::next: return fromBlock ({ BinaryData::icon_next_path, BinaryData::icon_next_pathSize });
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return {};
}

Path KvArtwork::digitPiece (int piece)
{
    if (! isPositiveAndBelow (piece, numDigitPieces))
        return {};
    return fromBlock (digitBlocks[piece]);
}

std::vector<int> KvArtwork::piecesOfDigit (int digit)
{
    std::vector<int> pieces;
    if (! isPositiveAndBelow (digit, 10))
        return pieces;
    // Walks bits 0..16 upwards, so the pieces come out in ascending order: a mask of 0b101 would
    // give {0, 2}. Bits above 16 are never read.
    for (int p = 0; p < numDigitPieces; ++p)
        if ((digitMasks[digit] >> p) & 1u)
            pieces.push_back (p);
    return pieces;
}
} // namespace juce
