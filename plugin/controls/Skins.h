#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

// The pictures of the image buttons and the knobs, one row per compressor mode. Entries are shared
// handles into JUCE's image cache; an empty entry is valid and draws nothing.
namespace Skins
{
constexpr int numModes = 3;
constexpr int numButtonImages = 3; // released, latched, pressed
constexpr int numKnobFrames = 151; // frame 0 at the start of the range, 150 at its end

enum ButtonImage
{
    released = 0,
    latched = 1,
    pressed = 2
};

// Image-cache codes; the button range starts above the last knob code, so the two never meet.
constexpr juce::int64 buttonCacheCode (int mode, int image)
{
    return (mode + 1) * 10000 + image;
}
constexpr juce::int64 knobCacheCode (int mode, int frame)
{
    return (mode + 1) * 1000 + frame;
}

// The text of the skin document of one mode (0, 1, 2).
using DocumentSource = std::function<juce::String (int mode)>;

// The embedded documents.
juce::String embeddedButtonDocument (int mode);
juce::String embeddedKnobDocument (int mode);

// The two shadows, decoded once and shared through the image cache.
juce::Image buttonShadow();
juce::Image knobShadow();
} // namespace Skins

using ButtonSkin = std::array<std::array<juce::Image, Skins::numButtonImages>, Skins::numModes>;
using KnobSkin = std::array<std::array<juce::Image, Skins::numKnobFrames>, Skins::numModes>;

// Fill a control's table from the image cache; on any miss the pictures are decoded again from the
// documents and added to the cache for the controls that follow. A button decodes all three modes
// on any miss; a knob decodes each mode on its own, since one mode's strip alone is 151 pictures.
void loadButtonSkin (ButtonSkin& skin);
void loadKnobSkin (KnobSkin& skin);

// One mode's row of a knob table, decoding only that mode's document on a miss; a mode outside
// 0..2 loads nothing. Knobs load a mode when they first show it, so a window decodes only the
// modes it shows.
void loadKnobSkinMode (KnobSkin& skin, int mode);

// The same, reading the documents from the given source instead of the embedded ones.
void loadButtonSkin (ButtonSkin& skin, const Skins::DocumentSource& documents);
void loadKnobSkin (KnobSkin& skin, const Skins::DocumentSource& documents);
void loadKnobSkinMode (KnobSkin& skin, int mode, const Skins::DocumentSource& documents);
