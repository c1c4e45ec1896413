#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small chain-link toggle of the settings bar: two links and a bar stroked in white, faint at
// rest, brighter under the mouse, full while pressed or on.
class HeaderLinkButton : public juce::ToggleButton
{
public:
    HeaderLinkButton();
    ~HeaderLinkButton() override;

    void resized() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Path leftLink;
    juce::Path rightLink;
    juce::Path linkBar;
    juce::PathStrokeType strokeType { 1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderLinkButton)
};
