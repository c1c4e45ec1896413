#pragma once

// The frame of every seed writer: it takes the folder to write its seeds into as its only argument.
#include <juce_core/juce_core.h>

#include <iostream>

namespace fuzz
{
// The folder named on the command line, made if need be; none, with the reason on the error
// stream, when the arguments are wrong or it cannot be made.
inline juce::File seedFolder (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "seeds") << " <folder>\n";
        return {};
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::cerr << "cannot make " << folder.getFullPathName() << "\n";
        return {};
    }
    return folder;
}
} // namespace fuzz
