/*
 * Implements a rotary knob built from a nested slider that draws pre-rendered frames, and a label
 * that switches between the caption, the live value text and a typed-entry editor. The knob
 * listens to both children's mouse events. Entering shows the value, leaving restores the caption,
 * a click on the label opens its editor, and closing the editor parses the text into the slider.
 * The slider gates pressing, dragging and the wheel on the owner's active flag, and picks its
 * frame from the owner's copy of the range, which setRange keeps in step. resized derives the
 * scale radius, text boxes and scale font from the slider's width, and paint draws the scale and
 * shadow around the slider.
 */
#include "plugin/controls/Knob.h"

#include <cmath>
#include <limits>
#include <utility>

using namespace juce;

namespace
{
// Index of the frame for the range end; getFrameIndex maps the range onto 0..lastFrame.
constexpr int lastFrame = Skins::numKnobFrames - 1;
constexpr float degreesToRadians = MathConstants<float>::pi / 180.0f;

// A point at the given angle (clockwise from straight up) and distance from the centre.
Point<float> pointAt (Point<float> centre, float degrees, float distance)
{
    // Angles grow clockwise because x uses the sine and y subtracts the cosine on a y-down screen:
    // 90 degrees at distance 10 from (50, 50) gives (60, 50), and 0 gives (50, 40).
    const auto a = degrees * degreesToRadians;
    return { centre.x + distance * std::sin (a), centre.y - distance * std::cos (a) };
}

// One scale per mode, indexed by compMode, with marks starting at firstAngle and spaced step
// degrees apart. In mode 0, position 14 lies at 202.5 + 14 * 22.5 = 517.5 degrees, which sin and
// cos treat as 157.5.
struct ScaleStyle
{
    int positions;
    float firstAngle;
    float step;
    int leftOut; // bit i set: position i carries a text instead of a mark
};

constexpr ScaleStyle scaleStyles[] = {
    { 15, 202.5f, 22.5f, 0x4889 },
    { 11, 210.0f, 30.0f, 0x525 },
    { 11, 210.0f, 30.0f, 0x525 },
};

// Angles of scale texts 0..4; 360 and 450 point the same way as 0 and 90, since pointAt works
// through sin and cos.
constexpr float scaleTextAngles[] = { 210.0f, 270.0f, 360.0f, 450.0f, 150.0f };

// As wide as the widest scale text a knob shows: five characters, a plus sign or a digit in every
// place but the point's (no sign or digit of the product's font is wider than these).
constexpr const char* widestScaleText = "+88.8";
// Kept free on each side of the widest scale text within its box.
constexpr float scaleTextMargin = 1.0f;
} // namespace

//==============================================================================
Knob::SliderInternal::SliderInternal (Knob& owner)
    : knob (owner)
{
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    // 256 pixels of drag cover the whole range.
    setMouseDragSensitivity (256);
    // Holding shift swaps into velocity-sensitive dragging.
    setVelocityModeParameters (1.0, 1, 0.0, true, ModifierKeys::shiftModifier);
    // Loads mode 0's frames now so that resized can take the slider's size from the first frame
    // before any paint.
    getFrame (0, 0);
    resized();
}

Knob::SliderInternal::~SliderInternal() = default;

void Knob::SliderInternal::mouseDown (const MouseEvent& e)
{
    // A command-click with no shift, ctrl or alt resets the value to defaultValue and notifies at
    // once.
    const auto mask = ModifierKeys::shiftModifier | ModifierKeys::ctrlModifier | ModifierKeys::altModifier | ModifierKeys::commandModifier;

    if ((e.mods.getRawFlags() & mask) == ModifierKeys::commandModifier)
        setValue (defaultValue, sendNotificationSync);

    // Whether this press reached the framework slider is recorded, so mouseDrag and mouseUp follow
    // the same decision.
    dragStarted = knob.active;

    if (dragStarted)
        Slider::mouseDown (e);
}

void Knob::SliderInternal::mouseDrag (const MouseEvent& e)
{
    // Also checks active now, so a knob made inactive mid-drag stops moving but still gets its
    // mouseUp.
    if (dragStarted && knob.active)
        Slider::mouseDrag (e);
}

void Knob::SliderInternal::mouseUp (const MouseEvent& e)
{
    // Clears the flag and forwards the release only when the press was forwarded, so the slider's
    // drag end pairs with its drag start.
    if (std::exchange (dragStarted, false))
        Slider::mouseUp (e);
}

void Knob::SliderInternal::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    if (knob.active)
        Slider::mouseWheelMove (e, wheel);
}

int Knob::SliderInternal::getFrameIndex() const
{
    // Uses the owner's copy of the range. With range -10..10 and value 0, position is 10 / 20 *
    // lastFrame, half of lastFrame, truncated toward zero.
    const auto start = static_cast<double> (knob.rangeStart);
    const auto length = static_cast<double> (knob.rangeLength);

    // An empty or NaN length would divide by zero, so frame 0 is shown instead.
    if (! (length > 0.0))
        return 0;

    const auto position = (getValue() - start) / length * static_cast<double> (lastFrame);

    // Stops an infinite or NaN position from reaching the int cast.
    if (! std::isfinite (position))
        return 0;

    // Clamped so that values outside the range show the first or last frame.
    return static_cast<int> (jlimit (0.0, static_cast<double> (lastFrame), position));
}

const Image& Knob::SliderInternal::getFrame (int mode, int frame)
{
    // A static empty image lets an invalid request still return a reference; callers test isValid.
    static const Image none;
    if (! isPositiveAndBelow (mode, Skins::numModes) || ! isPositiveAndBelow (frame, Skins::numKnobFrames))
        return none;

    const auto m = static_cast<size_t> (mode);
    // Each mode's strip is loaded the first time any of its frames is asked for, then kept in
    // frames.
    if (! loadedModes[m])
    {
        loadKnobSkinMode (frames, mode);
        loadedModes[m] = true;
    }
    return frames[m][static_cast<size_t> (frame)];
}

void Knob::SliderInternal::paint (Graphics& g)
{
    // Inactive knobs are drawn at half opacity.
    if (! knob.active)
        g.setOpacity (0.5f);

    // compMode picks the strip, and the value picks the frame within it.
    const auto& frame = getFrame (knob.compMode, getFrameIndex());

    if (frame.isValid())
        g.drawImageAt (frame, 0, 0);
}

void Knob::SliderInternal::resized()
{
    // The component takes the size of mode 0's first frame, loaded in the constructor; with no
    // valid frame it shrinks to zero.
    const auto& first = frames[0][0];
    setSize (first.isValid() ? first.getWidth() : 0, first.isValid() ? first.getHeight() : 0);
    Slider::resized();
}

//==============================================================================
Knob::Knob (const String& captionToUse)
    : slider (*this)
{
    caption = captionToUse;
    scaleColour = Colours::white;
    active = true;
    compMode = 0;

    // Also fills rangeStart and rangeLength, which getFrameIndex reads.
    setRange (-10.0f, 10.0f, 0.1f);
    // The value that a command-click restores.
    slider.defaultValue = 0.0;

    label.setColour (Label::textColourId, Colours::white);
    label.setColour (Label::textWhenEditingColourId, Colours::white);
    label.setColour (Label::backgroundColourId, Colours::transparentBlack);
    label.setColour (Label::outlineColourId, Colours::transparentBlack);
    label.setColour (Label::backgroundWhenEditingColourId, Colours::transparentBlack);
    label.setColour (Label::outlineWhenEditingColourId, Colours::grey);
    label.setJustificationType (Justification::centred);
    label.setText (caption, dontSendNotification);
    // No click opens the editor by itself (mouseDown does that), and losing focus discards the
    // edit.
    label.setEditable (false, false, true);

    addAndMakeVisible (slider);
    addAndMakeVisible (label);
    // The knob hears its children's mouse events; isFromSliderOrLabel keeps out events from the
    // knob itself.
    slider.addMouseListener (this, false);
    label.addMouseListener (this, false);

    // The label follows the value only while the mouse is over the knob; otherwise it keeps the
    // caption.
    slider.onValueChange = [this]
    {
        if (mouseOver)
            label.setText (getSliderValueText(), dontSendNotification);

        if (onChange)
            onChange();
    };
    slider.onDragStart = [this]
    {
        if (onDragGesture)
            onDragGesture (true);
    };
    slider.onDragEnd = [this]
    {
        if (onDragGesture)
            onDragGesture (false);
    };
    // The text at opening is compared with the text at closing to tell a real entry from a
    // cancelled one.
    label.onEditorShow = [this] { textWhenEditorOpened = label.getText(); };
    label.onEditorHide = [this] { typedEntryClosed(); };

    mouseOver = false;
    setSize (140, 140);
}

Knob::~Knob()
{
    // The listeners registered on the children are removed here, so the children hold no listener
    // to this knob once it is gone.
    slider.removeMouseListener (this);
    label.removeMouseListener (this);
}

bool Knob::isFromSliderOrLabel (const MouseEvent& e) const
{
    return e.eventComponent == &slider || e.eventComponent == &label;
}

void Knob::mouseEnter (const MouseEvent& e)
{
    if (! isFromSliderOrLabel (e))
        return;

    // Shows the value until the mouse leaves.
    mouseOver = true;
    label.setText (getSliderValueText(), dontSendNotification);
}

void Knob::mouseExit (const MouseEvent& e)
{
    if (! isFromSliderOrLabel (e))
        return;

    mouseOver = false;

    // An open editor keeps the user's text; typedEntryClosed restores the caption when it closes.
    if (! label.isBeingEdited())
        label.setText (caption, dontSendNotification);
}

void Knob::mouseDown (const MouseEvent& e)
{
    // Only an active knob lets a click on the label start typing.
    if (e.eventComponent == &label && active)
        label.showEditor();
}

void Knob::setRange (float minimum, float maximum, float interval)
{
    slider.setRange (static_cast<double> (minimum), static_cast<double> (maximum), static_cast<double> (interval));
    // Read back from the slider, so the painted frame follows the slider's stored range.
    rangeStart = static_cast<float> (slider.getMinimum());
    rangeLength = static_cast<float> (slider.getMaximum() - slider.getMinimum());
    repaint();
}

void Knob::addScaleLabel (const String& text1, const String& text2, const String& text3, const String& text4, const String& text5)
{
    // Replaces any earlier texts; paintScale draws at most five, one per angle of scaleTextAngles.
    scaleLabels.clear();
    scaleLabels.addArray (StringArray { text1, text2, text3, text4, text5 });
}

void Knob::addUnitString (const String& unit)
{
    // Stored with a leading space; if the value is showing, the label is refreshed at once.
    unitSuffix = " " + unit;

    if (mouseOver)
        label.setText (getSliderValueText(), dontSendNotification);
}

String Knob::getSliderValueText() const
{
    const auto v = static_cast<float> (slider.getValue());

    // A valueToText callback formats the value; the unit is appended either way.
    if (valueToText)
        return valueToText (v) + unitSuffix;

    // The sign goes with the shown digits: what the slider's snapping leaves of a zero reads 0.0.
    const auto digits = String (std::abs (v), 1);

    // A value that rounds to zero reads 0.0 with no sign: -0.04 gives "0.0", while -3.5 gives
    // "-3.5" and 2 gives "+2.0".
    if (digits == "0.0")
        return digits + unitSuffix;

    return (v < 0.0f ? "-" : "+") + digits + unitSuffix;
}

double Knob::readTypedNumber (const String& typed)
{
    auto text = typed.trimStart();

    while (text.startsWithChar ('+'))
        text = text.substring (1).trimStart();

    // Example: "  +12,5 dB" loses its blanks and plus sign, keeps "12,5", becomes "12.5" and reads
    // as 12.5.
    text = text.initialSectionContainingOnly ("0123456789.,-").replaceCharacter (',', '.');

    // Nothing readable, as in "abc", gives 0.
    if (text.isEmpty())
        return 0.0;

    auto p = text.getCharPointer();
    const auto value = CharacterFunctions::readDoubleValue (p);

    // A NaN from the parser is also read as 0.
    return std::isnan (value) ? 0.0 : value;
}

double Knob::parseTypedValue (const String& typed)
{
    // A longer run of digits than a float can hold is its largest value.
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    // Clamps to the float range, then rounds through float so the result is a value a float holds;
    // fifty nines typed in a row give the largest float.
    return static_cast<double> (static_cast<float> (jlimit (-largest, largest, readTypedNumber (typed))));
}

void Knob::typedEntryClosed()
{
    const auto text = label.getText();

    // Unchanged text means the entry was cancelled or confirmed as it was, and the value is left
    // alone.
    if (text != textWhenEditorOpened)
    {
        // Read at full precision in the label's terms, so a number halfway between two shown texts is a tie.
        const auto typed = valueFromShown ? valueFromShown (readTypedNumber (text)) : parseTypedValue (text);
        // Typed values outside the range are clamped to its ends; the notifying setValue runs
        // onValueChange and so onChange.
        const auto value = jlimit (slider.getMinimum(), slider.getMaximum(), typed);
        slider.setValue (value, sendNotificationSync);
    }

    // The caption returns whether or not the value changed.
    label.setText (caption, dontSendNotification);
}

//==============================================================================
void Knob::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto sw = slider.getWidth();
    const auto sh = slider.getHeight();

    slider.setBounds ((w - sw) / 2, (h - sw) / 2, sw, sh);
    // The label is 1.5 slider widths wide and a quarter of one high, centred horizontally below
    // the knob's middle; its font is a fifth of the slider width.
    label.setBounds (static_cast<int> ((static_cast<float> (w) - 1.5f * static_cast<float> (sw)) * 0.5f),
                     static_cast<int> (0.7 * sw + h / 2),
                     static_cast<int> (1.5f * static_cast<float> (sw)),
                     static_cast<int> (0.25f * static_cast<float> (sw)));
    label.setFont (Font (0.2f * static_cast<float> (sw)));

    // The centre and radius feed pointAt for the scale marks and text boxes. With a slider 90
    // wide, the radius is 60.
    centre = { static_cast<float> (w / 2), static_cast<float> (h / 2) };
    scaleRadius = 2.0f * static_cast<float> (sw) / 3.0f;
    shadowPosition = { (w - sw) / 2 - 7, (h - sw) / 2 + 3 };
    shadowImage = Skins::knobShadow();

    // Every scale text of every knob at one size: a quarter of the radius, or less where the widest
    // text would not fit its box whole.
    scaleFont = Font (0.25f * scaleRadius);
    // Continuing that example, the box is 0.6 * 60 = 36 wide and leaves 34 after the margins. The
    // font starts at height 15, and if the widest text measured 40, the height would become 15 *
    // 34 / 40 = 12.75.
    const auto room = getScaleTextBox (0).getWidth() - 2.0f * scaleTextMargin;
    const auto widest = scaleFont.getStringWidthFloat (widestScaleText);
    if (widest > room)
        scaleFont = scaleFont.withHeight (scaleFont.getHeight() * room / widest);
}

Rectangle<float> Knob::getScaleTextBox (int index) const
{
    // Indexes outside 0..4 are clamped to the nearest text position.
    const auto angle = scaleTextAngles[static_cast<size_t> (jlimit (0, 4, index))];
    // The box is 0.6 by 0.3 of the radius, centred on the point at the radius.
    return Rectangle<float> (0.6f * scaleRadius, 0.3f * scaleRadius).withCentre (pointAt (centre, angle, scaleRadius));
}

void Knob::paint (Graphics& g)
{
    paintScale (g);

    // The shadow is drawn only for an active knob.
    if (active && shadowImage.isValid())
        g.drawImageAt (shadowImage, shadowPosition.x, shadowPosition.y);
}

void Knob::paintScale (Graphics& g) const
{
    // compMode indexes scaleStyles, so modes outside the skins' range draw no scale.
    if (! isPositiveAndBelow (compMode, Skins::numModes))
        return;

    const auto r = scaleRadius;
    const auto& style = scaleStyles[compMode];
    g.setColour (scaleColour);

    for (int i = 0; i < style.positions; ++i)
    {
        // A position whose bit is set holds a text instead of a mark.
        if ((style.leftOut >> i) & 1)
            continue;

        const auto angle = style.firstAngle + style.step * static_cast<float> (i);

        // Mode 2 draws ticks from 0.85 to 0.95 of the radius, mode 0 draws small dots at the
        // radius, and mode 1 draws larger dots at 0.9 of it.
        if (compMode == 2)
        {
            g.drawLine (Line<float> (pointAt (centre, angle, 0.85f * r), pointAt (centre, angle, 0.95f * r)), 2.0f);
        }
        else
        {
            const auto distance = compMode == 0 ? r : 0.9f * r;
            const auto diameter = compMode == 0 ? 0.05f * r : 0.08f * r;
            g.fillEllipse (Rectangle<float> (diameter, diameter).withCentre (pointAt (centre, angle, distance)));
        }
    }

    g.setFont (scaleFont);

    // Texts beyond the fifth are ignored; each is centred in its box and shortened with an
    // ellipsis if it does not fit.
    for (int i = 0; i < jmin (scaleLabels.size(), 5); ++i)
        g.drawText (scaleLabels[i], getScaleTextBox (i), Justification::centred, true);
}
