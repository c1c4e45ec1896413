#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The circular power toggle of a channel in the settings bar: a metal bezel of three conical-gradient
// rings, a dark cap and a red light that shows while the channel is engaged. The pictures are
// rendered whenever the button is laid out, so painting only draws three ready images.
class HeaderPowerButton : public juce::Button
{
public:
    HeaderPowerButton();
    ~HeaderPowerButton() override;

    void resized() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Paints a disc of the given diameter, centred in a square of areaSize, whose colour runs around
    // its centre through the gradient: clockwise from the left (0) over the top, the right and the
    // bottom back to the left (1). Leaves g clipped to the disc.
    static void fillConicalGradient (juce::Graphics& g, const juce::ColourGradient& gradient, float diameter, float areaSize);

    // The entry of a colour table of tableSize entries that stands for an angle in -pi..pi, always
    // inside the table.
    static int conicalTableIndex (float angle, int tableSize);

    juce::Image bodyImage;
    juce::Image lightImage;
    juce::Image shadeImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderPowerButton)
};
