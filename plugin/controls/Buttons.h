#pragma once

#include "plugin/controls/Skins.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// The channel views' switches, drawn as pictures of hardware push buttons in the skin of the channel's
// compressor mode. None of them knows parameters: a view installs the callbacks, reads the state and
// puts values on them without notification.

// One latching push button. It looks released while on and latched while off; the views map it
// inverted onto their parameters.
class SingleButton : public juce::Button
{
public:
    SingleButton();
    ~SingleButton() override;

    void resized() override {}
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // An inactive button is drawn greyed out and a click leaves its state alone (its click function
    // still runs). Repaints only when the flag changes.
    void setButtonActive (bool shouldBeActive);

    ButtonSkin images;
    juce::Image shadowImage;
    int compMode = 0;
    bool active = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleButton)
};

// One position of a selector: draws the latched, released or pressed picture of its owner's skin
// row. The owner draws the shadows behind its positions.
class SelectorPosition : public juce::Button
{
public:
    SelectorPosition (const juce::String& buttonName, const int& ownerCompMode);
    ~SelectorPosition() override;

    void resized() override {}
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    ButtonSkin images;

private:
    const int& compMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectorPosition)
};

// What the selectors share: their positions, the callback and the shadows behind the positions that
// are off. In a radio group a click that moves the selection reports once, with the new position on;
// the position switched off on the way reports nothing, so a view never sees a moment with no
// position on.
class SelectorBase : public juce::Component
{
public:
    ~SelectorBase() override;

    std::function<void()> onChange;
    juce::Image shadowImage;
    int compMode = 0;

protected:
    SelectorBase() = default;

    // Adds the positions as children, wires their clicks and takes the shadow; a radio group of 0
    // leaves the positions independent toggles.
    void setUpPositions (juce::Array<SelectorPosition*> positions, int radioGroup);
    void positionClicked (const SelectorPosition& position);
    void paintShadows (juce::Graphics& g, const std::vector<juce::Point<int>>& places, int firstPosition) const;

private:
    juce::Array<SelectorPosition*> positionList;
    bool isRadioGroup = false;
};

// Vertical selector of the four ratio steps. The top position exists only in compressor mode 0:
// whoever changes the mode shows it exactly when the new mode is 0; hidden, a greyed picture stands
// in its place.
class RatioButton : public SelectorBase
{
public:
    class InnerButton : public SelectorPosition
    {
    public:
        explicit InnerButton (RatioButton& ownerToUse);
        RatioButton& owner;
    };

    RatioButton();
    ~RatioButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // 0 with the top position on, then 3, 2 and 1 further down; 1 also when no position is on.
    float getValue() const;

    std::array<InnerButton, 4> buttons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioButton)
};

// Horizontal selector of two positions; the view reads the first position's toggle.
class DoubleSelector : public SelectorBase
{
public:
    class InnerButton : public SelectorPosition
    {
    public:
        explicit InnerButton (DoubleSelector& ownerToUse);
        DoubleSelector& owner;
    };

    DoubleSelector();
    ~DoubleSelector() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::array<InnerButton, 2> buttons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleSelector)
};

// Two independent toggles whose combination is one value (the drive mode).
class ClipEngage : public SelectorBase
{
public:
    class InnerButton : public SelectorPosition
    {
    public:
        explicit InnerButton (ClipEngage& ownerToUse);
        ClipEngage& owner;
    };

    ClipEngage();
    ~ClipEngage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // 1 for the first position on plus 2 for the second, so 0..3.
    float getValue() const;

    std::array<InnerButton, 2> buttons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipEngage)
};
