/*
 * Tests for Knob, which draws one frame of an image strip picked from its slider's value and comp
 * mode, shows a caption label that switches to the value text while the slider is hovered, opens a
 * text entry when the label of an active knob is clicked, resets to its own default on ctrl-click,
 * and reports drags and wheel moves through onChange and onDragGesture. Each test builds a fresh
 * Knob, drives it with mouse and key events from the support helpers, and checks rendered images,
 * label text or the ordered events that KnobLog records. Where the entry loses focus, pending
 * messages are pumped so that any close posted on the message loop has run before the checks.
 */
#include <gtest/gtest.h>

#include "kv_gui/KvSharedLookAndFeel.h"
#include "plugin/controls/Knob.h"
#include "support/ComponentImages.h"
#include "support/ControlEvents.h"
#include "support/KnobEntry.h"
#include "support/MessageLoop.h"

#include <limits>
#include <string>
#include <vector>

using namespace juce;
using tarnel::test::hoverLabel;
using tarnel::test::mouseEventOn;
using tarnel::test::openEntry;
using tarnel::test::press;
using tarnel::test::pumpPending;
using tarnel::test::render;

namespace
{
// Records what a view would hear from a knob, in order.
struct KnobLog
{
    // Overwrites the knob's onChange and onDragGesture with lambdas that capture this. Each change
    // is recorded with one decimal, so a value of -2.5 is logged as "change -2.5". Any gesture
    // start is logged as "begin" and any gesture end as "end".
    explicit KnobLog (Knob& knobToWatch)
        : knob (knobToWatch)
    {
        knob.onChange = [this] { events.push_back ("change " + String (knob.slider.getValue(), 1).toStdString()); };
        knob.onDragGesture = [this] (bool begins) { events.push_back (begins ? "begin" : "end"); };
    }

    Knob& knob;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// The brightest pixel of the 3 x 3 block around a point, counting transparent pixels as black.
float brightestAround (const Image& image, Point<int> centre)
{
    // Brightness is weighted by alpha and starts at 0, so a fully transparent block gives exactly
    // 0.0f, which the check for the scale-text gap compares against.
    float brightest = 0.0f;

    for (int y = centre.y - 1; y <= centre.y + 1; ++y)
        for (int x = centre.x - 1; x <= centre.x + 1; ++x)
            brightest = jmax (brightest, image.getPixelAt (x, y).getBrightness() * image.getPixelAt (x, y).getFloatAlpha());

    return brightest;
}

bool sameImage (const Image& a, const Image& b)
{
    // Images of different sizes fail at once, so the loops below only ever index pixels that exist
    // in both images.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! tarnel::test::samePixel (a.getPixelAt (x, y), b.getPixelAt (x, y), 0))
                return false;

    return true;
}
} // namespace

TEST (Knob, NewKnobShowsTheMiddleFrameAndItsCaption)
{
    Knob knob ("THRESHOLD");

    // Frame 75 is the middle of the 0..150 frames that the next test walks through. The slider's
    // width equals one frame's width, so frames are drawn unscaled.
    EXPECT_EQ (knob.slider.getFrameIndex(), 75);
    EXPECT_EQ (knob.label.getText(), "THRESHOLD");
    EXPECT_EQ (knob.getWidth(), 140);
    EXPECT_EQ (knob.getHeight(), 140);
    EXPECT_EQ (knob.slider.getWidth(), knob.slider.frames[0][0].getWidth());
}

TEST (Knob, FrameFollowsTheValueAcrossTheRange)
{
    struct Case
    {
        float minimum, maximum, interval;
        double value;
        int frame;
    };
    // The frame is the value's fraction of the range times 150, truncated. For example, -5 in
    // -35..5 is 30/40 = 0.75, and 0.75 * 150 = 112.5 gives 112. The value 1 in 0..3 gives 150 / 3
    // = 50.
    const Case cases[] = {
        { -35.0f, 5.0f, 0.1f, -35.0, 0 },  // range start
        { -35.0f, 5.0f, 0.1f, 5.0, 150 },  // range end
        { -35.0f, 5.0f, 0.1f, -5.0, 112 }, // 30 / 40 of the way, truncated
        { -10.0f, 10.0f, 0.1f, 0.0, 75 },  // middle
        { 0.0f, 3.0f, 1.0f, 1.0, 50 },     // stepped control
        { 20.0f, 2000.0f, 1.0f, 20.0, 0 },
    };

    for (const auto& c : cases)
    {
        Knob knob ("K");
        knob.setRange (c.minimum, c.maximum, c.interval);
        knob.slider.setValue (c.value, dontSendNotification);
        EXPECT_EQ (knob.slider.getFrameIndex(), c.frame) << c.minimum << ".." << c.maximum << " at " << c.value;
    }
}

TEST (Knob, DrawsTheFrameOfItsModeUnscaled)
{
    Knob knob ("K");
    knob.setRange (-35.0f, 5.0f, 0.1f);
    knob.slider.setValue (-5.0, dontSendNotification);

    // Modes 0 to 2 each render exactly frame 112 of their own strip. Mode 3 falls outside them and
    // leaves the centre transparent.
    for (int mode = 0; mode < 3; ++mode)
    {
        knob.compMode = mode;
        EXPECT_TRUE (sameImage (render (knob.slider), knob.slider.getFrame (mode, 112))) << "mode " << mode;
    }

    knob.compMode = 3;
    const auto outside = render (knob.slider);
    EXPECT_EQ (outside.getPixelAt (outside.getWidth() / 2, outside.getHeight() / 2).getAlpha(), 0);
}

TEST (Knob, DecodesTheStripOfAModeOnlyWhenItFirstShowsIt)
{
    // Clearing unused cache entries first means that any strip found afterwards was decoded by
    // this knob, not by an earlier test.
    const auto cached = [] (int mode) { return ImageCache::getFromHashCode (Skins::knobCacheCode (mode, 0)).isValid(); };
    ImageCache::releaseUnusedImages();
    Knob knob ("K");
    knob.setRange (-35.0f, 5.0f, 0.1f);
    knob.slider.setValue (-5.0, dontSendNotification);
    render (knob.slider);
    EXPECT_TRUE (cached (0));
    EXPECT_FALSE (cached (1));
    EXPECT_FALSE (cached (2));

    knob.compMode = 2;
    const auto shown = render (knob.slider);
    // Showing mode 2 decodes strip 2 alone, and strip 1 stays out of the cache.
    EXPECT_FALSE (cached (1));
    KnobSkin reference;
    loadKnobSkin (reference);
    EXPECT_TRUE (sameImage (shown, reference[2][112]));
    // The knob's frame and a separately loaded skin share one pixel buffer, so both come from the
    // same cached strip rather than from separate decodes.
    EXPECT_EQ (knob.slider.getFrame (2, 112).getPixelData(), reference[2][112].getPixelData());
}

TEST (Knob, InactiveKnobShowsItsFrameAtHalfOpacityAndNoShadow)
{
    Knob knob ("K");
    const auto activeFrame = render (knob.slider);
    const auto activeKnob = render (knob);

    knob.active = false;
    const auto inactiveFrame = render (knob.slider);
    const auto inactiveKnob = render (knob);

    int opaquePixels = 0;

    for (int y = 0; y < activeFrame.getHeight(); ++y)
    {
        for (int x = 0; x < activeFrame.getWidth(); ++x)
        {
            const auto full = activeFrame.getPixelAt (x, y).getAlpha();
            // Allows 2 levels of rounding between an inactive frame's alpha and half the active
            // frame's alpha.
            EXPECT_NEAR (inactiveFrame.getPixelAt (x, y).getAlpha(), full / 2, 2) << x << "," << y;
            opaquePixels += full == 255 ? 1 : 0;
        }
    }

    // Guards against passing on a frame with no opaque pixels, where halving alpha would be
    // trivially true.
    EXPECT_GT (opaquePixels, 0);

    // Outside the slider the active knob shows its shadow; the inactive one only its scale.
    int shadowPixels = 0;
    // The slider's bounds in knob coordinates mark the frame itself. Pixels outside them that
    // differ between the active and inactive knobs can only come from the shadow.
    const auto sliderArea = knob.slider.getBounds();

    for (int y = 0; y < activeKnob.getHeight(); ++y)
        for (int x = 0; x < activeKnob.getWidth(); ++x)
            if (! sliderArea.contains (x, y) && activeKnob.getPixelAt (x, y) != inactiveKnob.getPixelAt (x, y))
                ++shadowPixels;

    EXPECT_GT (shadowPixels, 0);
}

TEST (Knob, ScaleMarksStandWhereTheModeDrawsThem)
{
    // A point on the scale at the given angle (clockwise from straight up) and fraction of the radius.
    const auto scalePoint = [] (const Knob& knob, float degrees, float fraction)
    {
        // Screen y grows downward, so the point is x = cx + d·sin a and y = cy − d·cos a. For
        // example, 90 degrees lands d pixels right of the centre.
        const auto a = degrees * MathConstants<float>::pi / 180.0f;
        const auto d = fraction * knob.scaleRadius;
        return Point<int> (roundToInt (knob.centre.x + d * std::sin (a)), roundToInt (knob.centre.y - d * std::cos (a)));
    };

    struct Case
    {
        int mode;
        float markAngle; // a position with a mark
        float textAngle; // a position left out for a scale text
        float fraction;  // distance of the mark from the centre
    };
    // Mode 0 puts its marks on the full radius, while modes 1 and 2 put them at 0.9 of it. 270
    // degrees is a gap in every mode: a mark must exceed 0.25 brightness there, and the gap must
    // be black.
    const Case cases[] = {
        { 0, 225.0f, 270.0f, 1.0f },
        { 1, 240.0f, 270.0f, 0.9f },
        { 2, 240.0f, 270.0f, 0.9f },
    };

    for (const auto& c : cases)
    {
        Knob knob ("K");
        knob.compMode = c.mode;
        const auto image = render (knob);
        EXPECT_GT (brightestAround (image, scalePoint (knob, c.markAngle, c.fraction)), 0.25f) << "mode " << c.mode;
        EXPECT_EQ (brightestAround (image, scalePoint (knob, c.textAngle, c.fraction)), 0.0f) << "mode " << c.mode;
    }
}

TEST (Knob, ScaleTextsAppearAfterAddScaleLabelWithoutARepaint)
{
    Knob knob ("K");
    // Renders directly after addScaleLabel with no explicit repaint, so the text must be drawn
    // from the knob's state at paint time.
    const auto without = render (knob);
    knob.addScaleLabel ("-35", "", "", "", "+5");
    const auto with = render (knob);

    // A box 0.6 by 0.3 radii, centred at the full radius 210 degrees clockwise from up (sin =
    // −0.5, cos = −0.866), where the first of the five scale texts is looked for.
    const auto textBox = Rectangle<float> (0.6f * knob.scaleRadius, 0.3f * knob.scaleRadius)
                             .withCentre ({ knob.centre.x - knob.scaleRadius * 0.5f, knob.centre.y + knob.scaleRadius * 0.866f })
                             .toNearestInt();
    int changed = 0;

    for (int y = textBox.getY(); y < textBox.getBottom(); ++y)
        for (int x = textBox.getX(); x < textBox.getRight(); ++x)
            changed += without.getPixelAt (x, y) != with.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (changed, 0);
}

// Scale texts as wide as "125.0" still read in full: two that differ only in their last digit look
// different (cut short with an ellipsis, both would show "12...").
TEST (Knob, WideScaleTextsShowTheirLastDigit)
{
    const KvSharedLookAndFeel editorLook; // the product's font, as in an open editor
    Knob knob ("K");
    // Only the middle of the five texts is set, so any pixel change between the two renders comes
    // from its last digit.
    knob.addScaleLabel ("", "", "125.0", "", "");
    const auto first = render (knob);
    knob.addScaleLabel ("", "", "125.9", "", "");
    const auto second = render (knob);

    int changed = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            changed += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 0);
}

TEST (Knob, ValueTextShowsSignOneDecimalAndUnit)
{
    struct Case
    {
        double value;
        const char* unit;
        bool formatter;
        const char* text;
    };
    // Positive values get a "+" sign, while zero and anything that snaps to 0.0 show no sign. A
    // unit follows after one space. A valueToText formatter replaces the number, and no sign is
    // added in front of its text.
    const Case cases[] = {
        { -5.0, nullptr, false, "-5.0" },  { 0.0, nullptr, false, "0.0" },        { -0.0, nullptr, false, "0.0" },
        { 12.0, nullptr, false, "+12.0" }, { 0.04, nullptr, false, "0.0" }, // what the slider's snapping leaves of a zero shows no sign
        { -0.04, nullptr, false, "0.0" },  { 40.0, "[ms]", false, "+40.0 [ms]" }, { 2.0, "[kHz]", true, "x2 [kHz]" },
    };

    for (const auto& c : cases)
    {
        Knob knob ("K");
        knob.setRange (-50.0f, 50.0f, 0.1f);
        knob.slider.setValue (c.value, dontSendNotification);

        if (c.unit != nullptr)
            knob.addUnitString (c.unit);

        if (c.formatter)
            knob.valueToText = [] (float v) { return "x" + String (roundToInt (v)); };

        EXPECT_EQ (knob.getSliderValueText(), c.text);
    }
}

TEST (Knob, LabelShowsTheValueOnlyWhileTheMouseIsOverIt)
{
    Knob knob ("ATTACK");
    knob.slider.setValue (3.0, dontSendNotification);

    // A mouse entering the knob's own background leaves the caption in place. Only entering the
    // slider switches the label to the value.
    knob.mouseEnter (mouseEventOn (knob, {}));
    EXPECT_EQ (knob.label.getText(), "ATTACK") << "the knob's own background does not count";

    knob.mouseEnter (mouseEventOn (knob.slider, {}));
    EXPECT_TRUE (knob.mouseOver);
    EXPECT_EQ (knob.label.getText(), "+3.0");

    // A synchronous notification is needed for the label to follow a value change while the slider
    // is still hovered.
    knob.slider.setValue (4.0, sendNotificationSync);
    EXPECT_EQ (knob.label.getText(), "+4.0");

    knob.mouseExit (mouseEventOn (knob.slider, {}));
    EXPECT_FALSE (knob.mouseOver);
    EXPECT_EQ (knob.label.getText(), "ATTACK");
}

TEST (Knob, TypedEntryIsReadAsTheSlidersValue)
{
    struct Case
    {
        const char* typed;
        float minimum, maximum;
        double value;
    };
    // The parser skips spaces and repeated or spaced signs, reads a comma as a decimal point, and
    // ignores a trailing sign and any unit text. Text with no number reads as 0 and is then
    // clamped, so 0 becomes 10 in 10..20. Numbers far beyond the range clamp to its end, and 1.26
    // snaps to 1.3 on the 0.1 interval.
    const Case cases[] = {
        { "  +12,5 [dB]", -20.0f, 20.0f, 12.5 },
        { "++3", -20.0f, 20.0f, 3.0 },
        { "+ 4", -20.0f, 20.0f, 4.0 },
        { "7-", -20.0f, 20.0f, 7.0 },
        { "1.26", -20.0f, 20.0f, 1.3 }, // snapped to the interval
        { "abc", -20.0f, 20.0f, 0.0 },
        { "abc", 10.0f, 20.0f, 10.0 }, // no number: 0, clamped into the range
        { "", 10.0f, 20.0f, 10.0 },
        { "-50", -35.0f, 5.0f, -35.0 },
        { "1000", -35.0f, 5.0f, 5.0 },
        { "99999999999999999999999999999999999999999999999", -35.0f, 5.0f, 5.0 },
    };

    for (const auto& c : cases)
    {
        Knob knob ("K");
        knob.setRange (c.minimum, c.maximum, 0.1f);
        // Starting one above the minimum means a result equal to the minimum proves the entry
        // actually set it.
        knob.slider.setValue (static_cast<double> (c.minimum) + 1.0, dontSendNotification);
        auto& editor = openEntry (knob);
        editor.setText (c.typed, false);
        press (editor, KeyPress::returnKey);

        EXPECT_NEAR (knob.slider.getValue(), c.value, 1e-6) << "typed \"" << c.typed << "\"";
        EXPECT_FALSE (knob.label.isBeingEdited());
        // Once Return is pressed, the entry is closed and the label shows the caption again, even
        // though the mouse never left.
        EXPECT_EQ (knob.label.getText(), "K");
    }
}

TEST (Knob, TypedEntryRunsOnChangeOnceWithoutAGesture)
{
    Knob knob ("K");
    KnobLog log (knob);
    auto& editor = openEntry (knob);
    editor.setText ("-2.5", false);
    press (editor, KeyPress::returnKey);

    // A typed value reports one change and no begin/end pair around it.
    EXPECT_EQ (log.events, (Events { "change -2.5" }));
}

TEST (Knob, ClosingTheEntryWithoutTypingKeepsTheValue)
{
    // A stepped control whose label shows the step in other terms: reading the shown text back would
    // turn step 3 into 2.15.
    enum class Close
    {
        // Covers every way the entry can close without new text being committed: keys, focus loss,
        // hovering the slider, Return on untouched text, and Escape after typing.
        escape,
        focusLost,
        mouseOntoKnob,
        returnUnchanged,
        escapeAfterTyping,
    };

    for (const auto close : { Close::escape, Close::focusLost, Close::mouseOntoKnob, Close::returnUnchanged, Close::escapeAfterTyping })
    {
        Knob knob ("FREQ");
        knob.setRange (0.0f, 10.0f, 1.0f);
        knob.slider.setValue (3.0, dontSendNotification);
        knob.valueToText = [] (float) { return String ("2.15"); };
        knob.addUnitString ("[kHz]");
        KnobLog log (knob);

        auto& editor = openEntry (knob);
        // The entry opens with the formatted text followed by the unit, not with the raw step
        // value.
        EXPECT_EQ (editor.getText(), "2.15 [kHz]");

        switch (close)
        {
            case Close::escape: press (editor, KeyPress::escapeKey); break;
            case Close::focusLost:
                editor.focusLost (Component::focusChangedDirectly);
                // Pumped so that a close posted after focus loss runs before the value is checked.
                pumpPending();
                break;
            case Close::mouseOntoKnob: knob.mouseEnter (mouseEventOn (knob.slider, {})); break;
            case Close::returnUnchanged: press (editor, KeyPress::returnKey); break;
            case Close::escapeAfterTyping:
                editor.setText ("9", false);
                press (editor, KeyPress::escapeKey);
                break;
        }

        // Under every close, the value stays at step 3 and no callbacks fire.
        EXPECT_EQ (knob.slider.getValue(), 3.0) << "close " << static_cast<int> (close);
        EXPECT_TRUE (log.events.empty()) << "close " << static_cast<int> (close);
        EXPECT_FALSE (knob.label.isBeingEdited());
    }
}

TEST (Knob, EntryOpensOnlyOnTheLabelOfAnActiveKnob)
{
    Knob knob ("K");
    knob.active = false;
    // The label is hovered first so the click lands on the label as it appears under the mouse.
    hoverLabel (knob);
    knob.mouseDown (mouseEventOn (knob.label, {}));
    EXPECT_FALSE (knob.label.isBeingEdited());

    knob.active = true;
    knob.mouseDown (mouseEventOn (knob.slider, {}));
    EXPECT_FALSE (knob.label.isBeingEdited());

    knob.mouseDown (mouseEventOn (knob.label, {}));
    EXPECT_TRUE (knob.label.isBeingEdited());
    // Escape closes the entry before the knob is destroyed.
    press (*knob.label.getCurrentTextEditor(), KeyPress::escapeKey);
}

TEST (Knob, CtrlClickResetsToTheKnobsOwnDefault)
{
    struct Case
    {
        ModifierKeys mods;
        bool active;
        Events events;
    };
    const auto ctrl = ModifierKeys::ctrlModifier | ModifierKeys::leftButtonModifier;
    // A ctrl-click resets the knob to -3 and reports the change before any gesture. An active knob
    // also reports the press as begin/end, while an inactive one reports only the change. Adding
    // shift or alt prevents the reset. A plain click on an active knob gives begin/end with no
    // change, because nothing was dragged.
    const Case cases[] = {
        { ModifierKeys (ctrl), true, { "change -3.0", "begin", "end" } },
        { ModifierKeys (ctrl), false, { "change -3.0" } },
        { ModifierKeys (ctrl | ModifierKeys::shiftModifier), false, {} },
        { ModifierKeys (ctrl | ModifierKeys::altModifier), false, {} },
        { ModifierKeys (ModifierKeys::leftButtonModifier), false, {} },
        { ModifierKeys (ModifierKeys::leftButtonModifier), true, { "begin", "end" } },
    };

    for (const auto& c : cases)
    {
        Knob knob ("K");
        knob.slider.defaultValue = -3.0;
        knob.slider.setValue (6.0, dontSendNotification);
        knob.active = c.active;
        KnobLog log (knob);

        knob.slider.mouseDown (mouseEventOn (knob.slider, { 10.0f, 10.0f }, c.mods));
        knob.slider.mouseUp (mouseEventOn (knob.slider, { 10.0f, 10.0f }, c.mods));

        EXPECT_EQ (log.events, c.events) << "mods " << c.mods.getRawFlags() << (c.active ? " active" : " inactive");
    }

    // A default-constructed knob already sits at its own default, so a ctrl-click there changes
    // nothing and reports nothing.
    Knob atDefault ("K");
    KnobLog quiet (atDefault);
    atDefault.active = false;
    atDefault.slider.mouseDown (mouseEventOn (atDefault.slider, {}, ModifierKeys (ctrl)));
    EXPECT_TRUE (quiet.events.empty()) << "a reset to the value it already has reports nothing";
}

TEST (Knob, DragIsOneGestureAroundItsChanges)
{
    Knob knob ("K");
    KnobLog log (knob);
    const auto button = ModifierKeys (ModifierKeys::leftButtonModifier);

    // Dragging up 64 px from value 0 adds 64 / 256 × 20 = 5 on the default range of 20, giving one
    // change of +5 between begin and end.
    knob.slider.mouseDown (mouseEventOn (knob.slider, { 20.0f, 100.0f }, button));
    knob.slider.mouseDrag (mouseEventOn (knob.slider, { 20.0f, 100.0f - 64.0f }, button));
    knob.slider.mouseUp (mouseEventOn (knob.slider, { 20.0f, 100.0f - 64.0f }, button));

    // 64 of the 256 pixels that span the range of 20.
    EXPECT_EQ (log.events, (Events { "begin", "change 5.0", "end" }));
}

TEST (Knob, EveryWheelStepIsAGestureOfItsOwn)
{
    Knob knob ("K");
    KnobLog log (knob);
    MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;

    // Two moves stamped a second apart each give begin, change and end, so entries 1 and 4 are the
    // changes.
    knob.slider.mouseWheelMove (mouseEventOn (knob.slider, {}, {}, Time (1000)), wheel);
    knob.slider.mouseWheelMove (mouseEventOn (knob.slider, {}, {}, Time (2000)), wheel);

    ASSERT_EQ (log.events.size(), 6u);
    EXPECT_EQ (log.events[0], "begin");
    EXPECT_EQ (log.events[2], "end");
    EXPECT_EQ (log.events[3], "begin");
    EXPECT_EQ (log.events[5], "end");
    EXPECT_GT (knob.slider.getValue(), 0.0);
}

TEST (Knob, InactiveKnobIgnoresWheelAndDrags)
{
    Knob knob ("K");
    const auto button = ModifierKeys (ModifierKeys::leftButtonModifier);

    // One drag while active, so the framework slider has seen a drag before.
    knob.slider.mouseDown (mouseEventOn (knob.slider, { 20.0f, 100.0f }, button));
    knob.slider.mouseUp (mouseEventOn (knob.slider, { 20.0f, 100.0f }, button));

    knob.active = false;
    const auto before = knob.slider.getValue();
    KnobLog log (knob);
    MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    // Once the knob is inactive, neither the wheel move nor the full press-drag-release may change
    // the value or fire any callback.
    knob.slider.mouseWheelMove (mouseEventOn (knob.slider, {}, {}, Time (5000)), wheel);
    knob.slider.mouseDown (mouseEventOn (knob.slider, { 20.0f, 100.0f }, button));
    knob.slider.mouseDrag (mouseEventOn (knob.slider, { 20.0f, 0.0f }, button));
    knob.slider.mouseUp (mouseEventOn (knob.slider, { 20.0f, 0.0f }, button));

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (knob.slider.getValue(), before);
}

TEST (Knob, KnobMadeInactiveMidDragStillEndsItsGesture)
{
    Knob knob ("K");
    KnobLog log (knob);
    const auto button = ModifierKeys (ModifierKeys::leftButtonModifier);

    knob.slider.mouseDown (mouseEventOn (knob.slider, { 20.0f, 100.0f }, button));
    // Deactivating after the press suppresses the drag's change, but the begin already reported is
    // still closed by an end.
    knob.active = false;
    knob.slider.mouseDrag (mouseEventOn (knob.slider, { 20.0f, 0.0f }, button));
    knob.slider.mouseUp (mouseEventOn (knob.slider, { 20.0f, 0.0f }, button));

    EXPECT_EQ (log.events, (Events { "begin", "end" }));
}

TEST (Knob, NewRangeKeepsTheValueInsideWithoutNotification)
{
    Knob knob ("K");
    KnobLog log (knob);
    knob.slider.setValue (8.0, dontSendNotification);
    // The value 8 lies outside -35..5 and is clamped to 5. rangeStart and rangeLength store -35
    // and 40, and no callback fires.
    knob.setRange (-35.0f, 5.0f, 0.1f);

    EXPECT_EQ (knob.slider.getValue(), 5.0);
    EXPECT_EQ (knob.rangeStart, -35.0f);
    EXPECT_EQ (knob.rangeLength, 40.0f);
    EXPECT_TRUE (log.events.empty());
}
