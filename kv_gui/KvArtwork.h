#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace juce
{
// The drawings the product ships as JUCE binary path data: the maker's logo, the menu-bar icons and
// the pieces of a digit cell of the snapshot display. Each call reads the embedded data afresh.
struct KvArtwork
{
    enum class Icon
    {
        menu,
        undo,
        redo,
        usb,
        previous,
        next
    };

    static Path logo();
    static Path icon (Icon which);

    // A digit cell is a sixteen-segment display with a decimal point: 17 pieces, 0..16 in the order
    // top left, top right, upper right, lower right, bottom right, bottom left, lower left, upper
    // left, middle left, middle right, upper-left diagonal, upper centre, upper-right diagonal,
    // lower-left diagonal, lower centre, lower-right diagonal, decimal point.
    static constexpr int numDigitPieces = 17;

    // Piece 0..16; empty for any other number.
    static Path digitPiece (int piece);

    // The pieces that show the digit 0..9, in ascending order; none for any other number.
    static std::vector<int> piecesOfDigit (int digit);

    // Reads JUCE binary path data; an unreadable block gives an empty path.
    static Path pathFromData (const void* data, size_t size);
};
} // namespace juce
