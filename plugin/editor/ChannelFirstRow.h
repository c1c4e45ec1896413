#pragma once

#include "plugin/controls/Buttons.h"
#include "plugin/controls/Knob.h"
#include "plugin/editor/ViewBinding.h"

#include <array>

// The first row that the full and the small view of a channel share: threshold, ratio with its
// step selector, attack, release with its auto-release button, mix and output. It owns the
// widgets and keeps them bound to the channel's parameters; the view adds them to itself, places
// them, paints their captions and hands on the hub values and compressor modes it hears.
//
// A compressor mode never writes to the hub. In mode 2 the attack and release knobs are inactive
// and auto release is shown on and greyed; the AUTO REL the hub holds shows again when the mode
// leaves 2.
class ChannelFirstRow
{
public:
    ChannelFirstRow (juce::KvParamsManager& hub, ViewBinding::Source& source, int channel);

    ChannelFirstRow (const ChannelFirstRow&) = delete;
    ChannelFirstRow& operator= (const ChannelFirstRow&) = delete;

    // Adds the widgets to the view in their z-order, back to front.
    void addTo (juce::Component& view);
    void layOut();
    // "AUTO" and the four ratio captions, in the current colour and font.
    void paintCaptions (juce::Graphics& g) const;

    // Puts a hub value on the row's widgets; false for an index that is not the row's.
    bool showValue (int index, float value);

    // Mode 0, 1 or 2: attack and release ranges, scale texts and enables, and auto release. Any
    // other mode leaves them.
    void applyModeSettings (int mode);
    // The skin row of every widget of the row.
    void applyModeSkins (int mode);

    Knob thresholdKnob { "THRESHOLD" };
    Knob ratioKnob { "RATIO" };
    RatioButton ratioSelector;
    Knob attackKnob { "ATTACK" };
    Knob releaseKnob { "RELEASE" };
    SingleButton autoReleaseButton;
    Knob mixKnob { "MIX" };
    Knob outputKnob { "OUTPUT" };

private:
    std::array<juce::Component*, 8> widgets();
    void showRatioStep (float value);
    void showAutoRelease();

    const int channel;
    int compMode = 0;
    float storedAutoRelease = 0.0f;
};
