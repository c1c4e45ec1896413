#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnel::test
{
// Renders the component at 100 % into "<name>.png" in the folder "view-images" next to the test
// binary, for a look by eye; returns the file written.
juce::File writeViewImage (juce::Component& component, const juce::String& name);
} // namespace tarnel::test
