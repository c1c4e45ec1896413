/*
 * Command-line tool that writes every generated artwork file into the output folder, which is
 * resolved against the working directory and created if needed. For each mode it writes a
 * three-state button skin and a knob skin with all frames as XML. It then writes the two shadow
 * PNGs, the logo path built from the given font file, the six icon paths and one path file per
 * digit piece. The exit code is 2 for bad arguments, 1 if any write failed, and 0 otherwise.
 */
#include "Artwork.h"

#include <iostream>

// Usage: tarnel_artwork <output folder> <font file for the logo's letters>
int main (int argc, char** argv)
{
    using namespace artwork;
    if (argc != 3)
    {
        std::cerr << "usage: tarnel_artwork <output folder> <logo font file>\n";
        return 2;
    }
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    out.createDirectory();
    bool ok = true;
    auto write = [&] (const juce::String& name, const void* data, size_t size)
    { ok = out.getChildFile (name).replaceWithData (data, size) && ok; };
    auto writeBlock = [&] (const juce::String& name, const juce::MemoryBlock& block) { write (name, block.getData(), block.getSize()); };
    auto writeText = [&] (const juce::String& name, const juce::String& text) { write (name, text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    for (int mode = 0; mode < numModes; ++mode)
    {
        const juce::String prefix (modeStyle (mode).prefix);
        std::vector<juce::Image> buttons;
        for (int state = 0; state < 3; ++state)
            buttons.push_back (drawButton (mode, state));
        writeText (prefix + "_Button.xml", skinDocument ("buttonData", "buttonName", prefix + "_Button", "buttonImage", buttons));
        writeText (prefix + "_Knob.xml", skinDocument ("knobData", "knobName", prefix + "_Knob", "knobImage", drawKnobFrames (mode)));
    }
    writeBlock ("button_shadow.png", encodePng (drawButtonShadow()));
    writeBlock ("knob_shadow.png", encodePng (drawKnobShadow()));

    writeBlock ("korvane_logo.path", pathData (drawLogo (juce::File (argv[2]))));
    const std::pair<Icon, const char*> icons[] = { { Icon::menu, "menu" }, { Icon::undo, "undo" },         { Icon::redo, "redo" },
                                                   { Icon::usb, "usb" },   { Icon::previous, "previous" }, { Icon::next, "next" } };
    for (auto [icon, name] : icons)
        writeBlock (juce::String ("icon_") + name + ".path", pathData (drawIcon (icon)));
    const auto segments = drawDigitSegments();
    for (size_t i = 0; i < segments.size(); ++i)
        writeBlock ("digit_segment_" + juce::String ((int)i).paddedLeft ('0', 2) + ".path", pathData (segments[i]));

    // Releases the library's DeletedAtShutdown objects created while drawing, since this plain
    // main runs no application shutdown.
    juce::DeletedAtShutdown::deleteAll();
    if (! ok)
        std::cerr << "tarnel_artwork: could not write to " << out.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
