#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The generator that draws the product's artwork at build time: the skins of the three compressor
// modes, the shadows, the logo, the menu-bar icons and the segments of the snapshot digits.
namespace artwork
{
constexpr int numModes = 3;
constexpr int numKnobFrames = 151;
constexpr int knobSize = 75;
constexpr int buttonSize = 30;

// A pointer at frame 0 points 150 degrees left of straight up, at the last frame 150 degrees right,
// matching the knobs' scales.
constexpr float knobSweepDegrees = 300.0f;

// Each compressor mode has its own hardware character: KV black anodised with red lamps, RQ
// brushed aluminium with amber lamps, WN vintage ivory with green lamps.
struct ModeStyle
{
    const char* prefix;
    juce::Colour capBase;  // the knob's machined cap and the button's cap
    juce::Colour capSheen; // the brushed highlight on the cap
    juce::Colour skirt;    // the knob's knurled skirt and the button's bezel
    juce::Colour pointer;  // the knob's pointer line
    juce::Colour lamp;     // a latched button's lamp
    juce::Colour lampOff;  // the same lamp when dark
};

const ModeStyle& modeStyle (int mode);

std::vector<juce::Image> drawKnobFrames (int mode);
juce::Image drawButton (int mode, int state); // 0 released, 1 latched, 2 pressed
juce::Image drawButtonShadow();
juce::Image drawKnobShadow();

// Blurs an ARGB image's alpha channel in place (a few box passes, close to a gaussian).
void blurAlpha (juce::Image& image, int radius);

juce::MemoryBlock encodePng (const juce::Image& image);

// The skin document: declaration, blank line, the root with its count and name, one element per
// picture holding the PNG in JUCE's memory-block text form, CR LF line ends.
juce::String skinDocument (const juce::String& rootTag,
                           const juce::String& nameAttribute,
                           const juce::String& name,
                           const juce::String& childTag,
                           const std::vector<juce::Image>& pictures);

juce::Path drawLogo (const juce::File& letterFont);

enum class Icon
{
    menu,
    undo,
    redo,
    usb,
    previous,
    next
};
juce::Path drawIcon (Icon icon);

// The 17 pieces of one digit cell: a sixteen-segment display and its decimal point.
std::vector<juce::Path> drawDigitSegments();

juce::MemoryBlock pathData (const juce::Path& path);
} // namespace artwork
