#pragma once

#include "plugin/controls/Skins.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The rotary control of the channel views: a pre-rendered knob frame chosen by the value, a scale of
// dots or ticks with up to five texts, and a label under it that shows the caption, the value while
// the mouse is over the knob, and a field for typing a value. It knows nothing of parameters: the
// view installs the callbacks and puts values on the slider without notification.
class Knob : public juce::Component
{
public:
    class SliderInternal : public juce::Slider
    {
    public:
        explicit SliderInternal (Knob& owner);
        ~SliderInternal() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        // The frame of the strip that shows the current value: 0 at the range start, 150 at its end.
        int getFrameIndex() const;

        // The picture the knob shows for a mode (0..2) and frame, its mode's strip loaded the
        // first time it is asked for; empty for any other mode or frame.
        const juce::Image& getFrame (int mode, int frame);

        Knob& knob;
        KnobSkin frames;
        double defaultValue = 0.0;

    private:
        // A drag belongs to the knob only when its mouse-down reached the framework slider, so a drag
        // on an inactive knob can never move it, and a knob made inactive mid-drag still ends its gesture.
        bool dragStarted = false;
        // The modes whose row of `frames` is loaded: a knob loads mode 0 for its size and every other
        // mode when it first shows it.
        std::array<bool, Skins::numModes> loadedModes {};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderInternal)
    };

    explicit Knob (const juce::String& captionToUse);
    ~Knob() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void setRange (float minimum, float maximum, float interval);
    void addScaleLabel (const juce::String& text1,
                        const juce::String& text2,
                        const juce::String& text3,
                        const juce::String& text4,
                        const juce::String& text5);
    void addUnitString (const juce::String& unit);
    juce::String getSliderValueText() const;

    // Reads a typed text as a number: leading blanks and plus signs dropped, the initial run of
    // digits, points, commas and minus signs taken with a comma read as a point; 0 when no number
    // can be read.
    static double readTypedNumber (const juce::String& typed);
    // The typed number as a value of the slider, which holds what a float can.
    static double parseTypedValue (const juce::String& typed);

    std::function<void()> onChange;
    std::function<void (bool)> onDragGesture;
    std::function<juce::String (float)> valueToText;
    // Where the label shows the value in other terms: the slider value for a number typed in those
    // terms. Empty: a typed number is the slider's own value.
    std::function<double (double)> valueFromShown;

    juce::Image shadowImage;
    SliderInternal slider;
    juce::Label label;
    juce::String caption;
    juce::String unitSuffix;
    juce::Point<int> shadowPosition;
    juce::Point<float> centre;
    float scaleRadius = 0.0f;
    juce::Colour scaleColour { juce::Colours::white };
    juce::StringArray scaleLabels;
    bool mouseOver = false;
    int compMode = 0;
    bool active = true;
    float rangeStart = -10.0f;
    float rangeLength = 20.0f;

private:
    bool isFromSliderOrLabel (const juce::MouseEvent& e) const;
    void typedEntryClosed();
    void paintScale (juce::Graphics& g) const;
    // Where scale text 0..4 stands (at 210, 270, 0, 90 and 150 degrees), following the knob's size.
    juce::Rectangle<float> getScaleTextBox (int index) const;

    // The label's text when its editor opened: an editor that closes with this text still in the label
    // was cancelled (Escape, loss of focus, a text set from outside) or confirmed unchanged, and the
    // value stays as it was.
    juce::String textWhenEditorOpened;
    // The scale texts' font, sized with the knob.
    juce::Font scaleFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
