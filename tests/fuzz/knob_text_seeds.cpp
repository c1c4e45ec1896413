// Writes the seed inputs of the knob-text fuzz target into the folder given as the argument: a
// compressor-mode byte, then a text as a user might type it into a knob's label.
#include "SeedFolder.h"
#include <juce_core/juce_core.h>

using namespace juce;

int main (int argc, char** argv)
{
    const auto folder = fuzz::seedFolder (argc, argv);
    if (folder == File())
        return 2;

    const char* const texts[] = {
        "\xe2\x88\x92\x31\x32.5", // -12.5 with a minus sign, not a hyphen
        "+5 dB",
        "  +12,5 [dB]",
        "++3",
        "1600",
        "-50",
        "7-",
        "0.46",
        "10.58",
        "-7.5",
        "370",
        "4.0:1",
        "inf",
        "-inf",
        "nan",
        "1e400",
        "abc",
        "",
        "99999999999999999999999999999999999999999999999999999999999999999999999999",
        "0.00000000000000000000000000000000000000000000000000000000000000000000000001",
        "1.2.3,4--5",
        "\xef\xbc\x95", // a full-width digit five
    };

    int n = 0;
    for (const auto* text : texts)
    {
        MemoryOutputStream seed;
        seed.writeByte (static_cast<char> (n % 3));
        seed.write (text, std::strlen (text));
        folder.getChildFile ("text_" + String (n++)).replaceWithData (seed.getData(), seed.getDataSize());
    }
    return 0;
}
