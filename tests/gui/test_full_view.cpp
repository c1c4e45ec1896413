/*
 * Tests FullView, one channel's complete control panel, against a TarnelParamsManager hub built
 * with nullptr. HubRecorder logs every begin, value and end event the hub sees together with its
 * source, so a test can tell writes made by the view from values applied as if by the host with
 * applySystemValue. The fixture points the undo manager's clock at the member now, which tests
 * advance between edits that must count as separate undo steps. Button clicks go through
 * triggerClick and then pumpPending. The last test watches the host parameter of a full
 * TarnelPluginInstance instead.
 */
#include <gtest/gtest.h>

#include "plugin/core/Main.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/FullView.h"
#include "support/ComponentImages.h"
#include "support/HubRecorder.h"
#include "support/KnobEntry.h"
#include "support/MessageLoop.h"
#include "support/ViewImages.h"

using namespace ParamData;
using tarnel::test::HubRecorder;
using tarnel::test::pumpPending;
using tarnel::test::render;
using tarnel::test::TypedEntry;
using tarnel::test::typeIntoKnob;
using Event = HubRecorder::Event;
using K = HubRecorder::Kind;

namespace
{
// The address the hub knows a view by.
const void* asSource (juce::KvParamsManager::AutomatableParamListener& view)
{
    // Taking the listener base reference means the caller's FullView converts to that base
    // subobject, whose address can differ from the FullView's own under multiple inheritance;
    // writesFrom and the expected events both use this address.
    return &view;
}

struct FullViewTest : ::testing::Test
{
    FullViewTest()
    {
        // The lambda reads now on every call, so a later now += 1000 moves the undo manager's time
        // forward.
        hub.getUndoManager().setClock ([this] { return now; });
        recorder.listenToAll();
    }

    // What the host, the undo history or the unit would see from the view.
    std::vector<Event> writesFrom (const void* source) const
    {
        std::vector<Event> result;
        for (const auto& e : recorder.events)
            if (e.source == source)
                result.push_back (e);
        return result;
    }

    void click (juce::Button& button)
    {
        // JUCE's triggerClick posts the click as a message, so pumpPending is needed before its
        // effects can be checked.
        button.triggerClick();
        pumpPending();
    }

    juce::uint32 now = 100000;
    // Declared before recorder, which takes the hub when it is built; members initialise in
    // declaration order.
    TarnelParamsManager hub { nullptr };
    HubRecorder recorder { hub };
};

// The begin, value, end triple that one discrete edit is expected to produce from source; begin
// and end carry 0 as their value.
std::vector<Event> oneStep (const void* source, int index, float value)
{
    return { { K::begin, source, index, 0.0 }, { K::value, source, index, static_cast<double> (value) }, { K::end, source, index, 0.0 } };
}

juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    // The same point serves as event position and mouse-down position, and the same time as event
    // and mouse-down time, with one click and no long press; pressure is the default and
    // orientation, rotation and both tilts are 0.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             modifiers,
                             juce::MouseInputSource::defaultPressure,
                             0.0f,
                             0.0f,
                             0.0f,
                             0.0f,
                             &component,
                             &component,
                             now,
                             position,
                             now,
                             1,
                             false);
}

void dragUp (Knob& knob, float pixels)
{
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // Coordinates are in the slider's own space. Two drag steps, halfway and then to the end, move
    // the knob more than once, so the gesture can carry several values between its begin and end.
    knob.slider.mouseDown (mouseEventOn (knob.slider, { 20.0f, 100.0f }, button));
    knob.slider.mouseDrag (mouseEventOn (knob.slider, { 20.0f, 100.0f - pixels / 2.0f }, button));
    knob.slider.mouseDrag (mouseEventOn (knob.slider, { 20.0f, 100.0f - pixels }, button));
    knob.slider.mouseUp (mouseEventOn (knob.slider, { 20.0f, 100.0f - pixels }, button));
}
} // namespace

TEST_F (FullViewTest, CompressorModesSetColourTimesAndEnablesWithoutWritingTheModel)
{
    struct Case
    {
        int mode;
        juce::uint32 colour;
        float attackStart, attackEnd, releaseEnd;
        const char* attackSecondText;
        const char* releaseSecondText;
        bool timesActive, kneeActive, manualVisible, autoReleaseActive;
    };
    // Per mode: background colour, attack range, release maximum, the second scale label of each
    // time knob, and which controls are active or shown; modes 0 and 2 share the time ranges,
    // while mode 2 greys the times, the knee and auto release.
    const Case cases[] = {
        { 0, 0xff353535, 5.0f, 250.0f, 800.0f, "50.0", "150", true, true, true, true },
        { 1, 0xff404040, 0.1f, 60.0f, 2000.0f, "12.0", "400", true, false, false, true },
        { 2, 0xff464646, 5.0f, 250.0f, 800.0f, "50.0", "150", false, false, false, false },
    };

    for (int channel : { 0, 1 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("channel " + std::to_string (channel) + " mode " + std::to_string (c.mode));
            // channelOffset separates the two channels' parameter blocks, so with channel 1
            // COMP_MODE_1 + offset addresses the second channel's mode.
            const int offset = channel * channelOffset;
            hub.applySystemValue (COMP_MODE_1 + offset, static_cast<float> (c.mode));
            // Auto release off: the case in which a view used to switch it on by itself.
            hub.applySystemValue (AUTO_REL_1 + offset, 0.0f);
            // Cleared after the setup writes, so the recorder then holds only what the view and
            // the mode switches below produce.
            recorder.clear();

            FullView view (hub, channel);
            // Step 0 checks the view as built in the mode; step 1 checks it again after the mode
            // went to 0 and back while the view was open, so both paths must give the same state.
            for (int step = 0; step < 2; ++step)
            {
                EXPECT_EQ (view.backgroundColour.getARGB(), c.colour);
                auto& row = view.row;
                EXPECT_FLOAT_EQ (static_cast<float> (row.attackKnob.slider.getMinimum()), c.attackStart);
                EXPECT_FLOAT_EQ (static_cast<float> (row.attackKnob.slider.getMaximum()), c.attackEnd);
                EXPECT_FLOAT_EQ (static_cast<float> (row.releaseKnob.slider.getMaximum()), c.releaseEnd);
                EXPECT_EQ (row.attackKnob.scaleLabels[1], c.attackSecondText);
                EXPECT_EQ (row.releaseKnob.scaleLabels[1], c.releaseSecondText);
                EXPECT_EQ (row.attackKnob.active, c.timesActive);
                EXPECT_EQ (row.releaseKnob.active, c.timesActive);
                EXPECT_EQ (view.kneeKnob.active, c.kneeActive);
                EXPECT_EQ (row.ratioSelector.buttons[0].isVisible(), c.manualVisible);
                EXPECT_EQ (row.autoReleaseButton.active, c.autoReleaseActive);
                // AUTO_REL is 0 here, which the button shows as toggled on; in mode 2 it shows
                // toggled on whatever is stored.
                EXPECT_TRUE (row.autoReleaseButton.getToggleState());
                EXPECT_EQ (row.thresholdKnob.compMode, c.mode);
                EXPECT_EQ (view.sidechainFeedSelector.compMode, c.mode);

                // Built in the mode, then switched into it from mode 0 while the view is open.
                hub.applySystemValue (COMP_MODE_1 + offset, 0.0f);
                hub.applySystemValue (COMP_MODE_1 + offset, static_cast<float> (c.mode));
            }
            pumpPending();
            EXPECT_TRUE (writesFrom (asSource (view)).empty());
            EXPECT_EQ (hub.getParamValue (AUTO_REL_1 + offset), 0.0f);
        }
}

TEST_F (FullViewTest, OpeningInModeTwoKeepsTheModelAndTheRedoHistory)
{
    // Mode 2 first, then a threshold change at a later clock time, undone, leaves a redo step that
    // any write from a freshly opened view could drop.
    hub.applySystemValue (COMP_MODE_1, 2.0f);
    now += 1000;
    hub.applySystemValue (THRESHOLD_1, -20.0f);
    hub.getUndoManager().undo();
    ASSERT_TRUE (hub.getUndoManager().canRedo());
    recorder.clear();

    {
        // Both channels' views are opened and destroyed in this block and must leave no events and
        // the redo step in place.
        FullView left (hub, 0), right (hub, 1);
        pumpPending();
        EXPECT_TRUE (recorder.events.empty());
    }
    EXPECT_TRUE (hub.getUndoManager().canRedo());
    EXPECT_EQ (hub.getParamValue (AUTO_REL_1), 0.0f);
}

TEST_F (FullViewTest, ModeTwoShowsAutoReleaseGreyedAndTheStoredValueReturnsAfterIt)
{
    FullView view (hub, 0);
    auto& row = view.row;
    // A stored 1 shows as untoggled and greys the release knob: the toggle is the inverse of the
    // stored value.
    hub.applySystemValue (AUTO_REL_1, 1.0f);
    ASSERT_FALSE (row.autoReleaseButton.getToggleState());
    ASSERT_FALSE (row.releaseKnob.active);

    hub.applySystemValue (COMP_MODE_1, 2.0f);
    EXPECT_TRUE (row.autoReleaseButton.getToggleState());
    EXPECT_FALSE (row.autoReleaseButton.active);
    EXPECT_FALSE (row.releaseKnob.active);

    // A greyed button ignores clicks: nothing is written and the release knob stays greyed.
    recorder.clear();
    click (row.autoReleaseButton);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_FALSE (row.releaseKnob.active);
    EXPECT_TRUE (row.autoReleaseButton.getToggleState());

    // A change from the host while in mode 2 is kept for later, not shown.
    hub.applySystemValue (AUTO_REL_1, 0.0f);
    hub.applySystemValue (AUTO_REL_1, 1.0f);
    EXPECT_TRUE (row.autoReleaseButton.getToggleState());

    // Leaving mode 2 brings back the stored 1: the button is usable again, shows untoggled, and
    // the release knob stays greyed.
    hub.applySystemValue (COMP_MODE_1, 1.0f);
    EXPECT_TRUE (row.autoReleaseButton.active);
    EXPECT_FALSE (row.autoReleaseButton.getToggleState());
    EXPECT_FALSE (row.releaseKnob.active);
    EXPECT_EQ (hub.getParamValue (AUTO_REL_1), 1.0f);
}

TEST_F (FullViewTest, ClicksWriteOneStepWithTheRightIndexAndValue)
{
    FullView view (hub, 1);
    auto& row = view.row;
    struct Case
    {
        const char* what;
        juce::Button& button;
        int index;
        float value;
    };
    // Cases run in order on one view, each starting from the state the one before left. Ratio
    // buttons 1 to 3 stand for steps 3, 2 and 1 (button 3, 1.5:1, writes 1) and button 0, MANUAL,
    // writes 0. Clicking ODD while EVEN (2) is set writes 3, so the two drive buttons combine
    // rather than exclude each other.
    const Case cases[] = {
        { "ratio 1.5:1", row.ratioSelector.buttons[3], RATIO_STEP_2, 1.0f },
        { "ratio MANUAL", row.ratioSelector.buttons[0], RATIO_STEP_2, 0.0f },
        { "auto release on", row.autoReleaseButton, AUTO_REL_2, 1.0f },
        { "auto release off", row.autoReleaseButton, AUTO_REL_2, 0.0f },
        { "range enable", view.rangeEnableButton, RANGE_ENABLE_2, 1.0f },
        { "THD enable off", view.thdEnableButton, THD_ENABLE_2, 0.0f },
        { "RMS", view.sidechainTypeSelector.buttons[1], SC_TYPE_2, 1.0f },
        { "BACKWARD", view.sidechainFeedSelector.buttons[1], SC_FEED_2, 1.0f },
        { "FORWARD", view.sidechainFeedSelector.buttons[0], SC_FEED_2, 0.0f },
        { "EVEN", view.driveModeSelector.buttons[1], DRIVE_MODE_2, 2.0f },
        { "ODD with EVEN", view.driveModeSelector.buttons[0], DRIVE_MODE_2, 3.0f },
    };
    for (const auto& c : cases)
    {
        recorder.clear();
        // A later clock time, so each click must add exactly one undo state.
        now += 1000;
        const int undoSteps = hub.getUndoManager().getNumStates();
        click (c.button);
        // Linked in STEREO, the twin follows later with the linker as its source.
        EXPECT_EQ (writesFrom (asSource (view)), oneStep (asSource (view), c.index, c.value)) << c.what;
        EXPECT_EQ (hub.getUndoManager().getNumStates(), undoSteps + 1) << c.what;
    }
    // The states the last cases left: ratio MANUAL and auto release off free their knobs, range
    // enabled frees the range knob, THD off greys its knob, and ODD with EVEN keeps drive active.
    EXPECT_TRUE (row.ratioKnob.active);
    EXPECT_TRUE (row.releaseKnob.active);
    EXPECT_TRUE (view.rangeKnob.active);
    EXPECT_FALSE (view.thdKnob.active);
    EXPECT_TRUE (view.driveKnob.active);
}

TEST_F (FullViewTest, AKnobDragIsOneGestureFromTheView)
{
    FullView view (hub, 1);
    recorder.clear();
    // A 64-pixel upward drag must raise the threshold above -5 and leave slider and hub agreeing.
    dragUp (view.row.thresholdKnob, 64.0f);

    // The gesture must be begin, then only values, then end, all from the view, and no other index
    // may be touched.
    const auto events = recorder.eventsFor (THRESHOLD_2);
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front(), (Event { K::begin, asSource (view), THRESHOLD_2, 0.0 }));
    EXPECT_EQ (events.back(), (Event { K::end, asSource (view), THRESHOLD_2, 0.0 }));
    for (size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ (events[i].kind, K::value);
    EXPECT_EQ (recorder.events.size(), events.size());
    EXPECT_GT (hub.getParamValue (THRESHOLD_2), -5.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (view.row.thresholdKnob.slider.getValue()), hub.getParamValue (THRESHOLD_2));
}

TEST_F (FullViewTest, ATypedNumberIsTheKnobsOwnValue)
{
    // Labels that show the knob's own value: the number is the value, snapped to the knob's steps.
    FullView view (hub, 0);
    // Fields: knob, parameter, typed text, expected stored value and shown text. 355 and +99,4
    // snap to the release knob's steps as 360 and 100, a comma counts as a decimal point and a
    // leading plus is accepted, and 40 lands on +5.0 dB, the threshold's top.
    const TypedEntry cases[] = {
        { view.row.releaseKnob, RELEASE_1, "355", 360.0f, "360 [ms]" },
        { view.row.releaseKnob, RELEASE_1, "+99,4", 100.0f, "100 [ms]" },
        { view.row.thresholdKnob, THRESHOLD_1, "-12,5", -12.5f, "-12.5 [dB]" },
        { view.row.thresholdKnob, THRESHOLD_1, "40", 5.0f, "+5.0 [dB]" },
    };
    for (const auto& c : cases)
    {
        typeIntoKnob (c.knob, c.typed);

        EXPECT_NEAR (hub.getParamValue (c.index), c.value, 1.0e-4) << c.knob.caption << " typed \"" << c.typed << "\"";
        EXPECT_EQ (c.knob.getSliderValueText(), juce::String (c.text)) << c.knob.caption << " typed \"" << c.typed << "\"";
    }
}

TEST_F (FullViewTest, HubValuesReachTheirWidgets)
{
    FullView view (hub, 1);
    auto& row = view.row;
    struct Case
    {
        int index;
        float value;
        std::function<bool()> shown;
    };
    // Cases run in order on one view; the THRESHOLD_1 case expects -12.3 still shown from the
    // THRESHOLD_2 case above it. A stored 1 leaves the auto release and range buttons untoggled
    // and a stored THD 0 leaves its button toggled. CHANNEL 2 (DUAL) greys the width knob that
    // CHANNEL 1 leaves active.
    const Case cases[] = {
        { RATIO_STEP_2, 3.0f, [&] { return row.ratioSelector.buttons[1].getToggleState() && ! row.ratioKnob.active; } },
        { RATIO_STEP_2, 0.0f, [&] { return row.ratioSelector.buttons[0].getToggleState() && row.ratioKnob.active; } },
        { AUTO_REL_2, 1.0f, [&] { return ! row.autoReleaseButton.getToggleState() && ! row.releaseKnob.active; } },
        { RANGE_ENABLE_2, 1.0f, [&] { return ! view.rangeEnableButton.getToggleState() && view.rangeKnob.active; } },
        { DRIVE_MODE_2, 3.0f, [&] { return view.driveModeSelector.getValue() == 3.0f && view.driveKnob.active; } },
        { DRIVE_MODE_2, 0.0f, [&] { return view.driveModeSelector.getValue() == 0.0f && ! view.driveKnob.active; } },
        { SC_TYPE_2, 1.0f, [&] { return ! view.sidechainTypeSelector.buttons[0].getToggleState(); } },
        { SC_FEED_2, 1.0f, [&] { return view.sidechainFeedSelector.buttons[1].getToggleState(); } },
        { THD_ENABLE_2, 0.0f, [&] { return view.thdEnableButton.getToggleState() && ! view.thdKnob.active; } },
        { CHANNEL, 1.0f, [&] { return view.widthKnob.active; } },
        { CHANNEL, 2.0f, [&] { return ! view.widthKnob.active; } },
        { THRESHOLD_2, -12.3f, [&] { return std::abs (row.thresholdKnob.slider.getValue() + 12.3) < 1.0e-4; } },
        { WIDTH_2, 4.5f, [&] { return std::abs (view.widthKnob.slider.getValue() - 4.5) < 1.0e-4; } },
        // The other channel's block changes nothing here.
        { THRESHOLD_1, 2.0f, [&] { return std::abs (row.thresholdKnob.slider.getValue() + 12.3) < 1.0e-4; } },
        { THD_ENABLE_1, 1.0f, [&] { return view.thdEnableButton.getToggleState(); } },
    };
    for (const auto& c : cases)
    {
        hub.applySystemValue (c.index, c.value);
        EXPECT_TRUE (c.shown()) << paramName[c.index] << " = " << c.value;
    }
}

TEST_F (FullViewTest, MeterValuesFeedMetersAndGraph)
{
    FullView view (hub, 0);
    // nullptr as the source, as for values no view sent; only L of the input and R of the output
    // are set.
    hub.setNonAutomatableParamValue (nullptr, INPUT_PEAK_L, -4.0);
    hub.setNonAutomatableParamValue (nullptr, OUTPUT_PEAK_R, -6.0);
    hub.setNonAutomatableParamValue (nullptr, GR_L, 100.0);

    EXPECT_EQ (view.inputMeter.levels[0].load(), -4.0f);
    EXPECT_EQ (view.outputMeter.levels[1].load(), -6.0f);
    EXPECT_EQ (view.grMeter.levels[0].load(), 100.0f);
    // History entries are rows in the 250-row graph: 0 dB lies on row 35 and -4 dB on row 65, so
    // 7.5 rows per dB; the output history's 250 equals the graph's height.
    EXPECT_EQ (view.historyGraph.inputHistory.copyOldestFirst().back(), 65.0f);
    EXPECT_EQ (view.historyGraph.grHistory.copyOldestFirst().back(), 155.0f);
    EXPECT_EQ (view.historyGraph.outputHistory.copyOldestFirst().back(), 250.0f);
}

TEST_F (FullViewTest, MetersAndGraphAreDrawnAtTheirRows)
{
    FullView view (hub, 0);
    // Input at 0 dB fills from row 35 of the meter; a steady -4 dB draws the input trace on row 65.
    for (int i = 0; i < 201; ++i)
        hub.setNonAutomatableParamValue (nullptr, INPUT_PEAK_L, i < 200 ? -4.0 : 0.0);
    // Rendered after 200 frames of -4 dB and one of 0 dB, so the bar shows the last value and the
    // trace the steady one.
    const auto image = render (view);

    const auto isBar = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.5f; };
    // 175 is the meter's top in the view, the same as the graph's; row 33 lies above the 0 dB fill
    // and row 37 within it, and x 326 and 332 are the L and R bars.
    EXPECT_FALSE (isBar (326, 175 + 33));
    EXPECT_TRUE (isBar (326, 175 + 37));
    EXPECT_FALSE (isBar (332, 175 + 100)) << "R has no value yet";

    // The graph's left edge plus half its 400 width; the trace row must be clearly brighter than
    // the row 10 above it.
    const auto graphColumn = 370 + 200;
    EXPECT_GT (image.getPixelAt (graphColumn, 175 + 65).getBrightness(), image.getPixelAt (graphColumn, 175 + 55).getBrightness() + 0.2f);
}

TEST_F (FullViewTest, GainReductionZoomSwitchesTheScaleTexts)
{
    FullView view (hub, 0);
    const auto unzoomed = render (view);
    // GR_ZOOM reaches the view, its gain-reduction meter and the graph alike.
    hub.setNonAutomatableParamValue (nullptr, GR_ZOOM, true);
    EXPECT_TRUE (view.grZoom);
    EXPECT_TRUE (view.grMeter.grZoom);
    EXPECT_TRUE (view.historyGraph.grZoom);
    const auto zoomed = render (view);

    const auto differs = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (unzoomed.getPixelAt (x, y) != zoomed.getPixelAt (x, y))
                    return true;
        return false;
    };
    // Just right of the graph, which ends at x 770, lie the gain-reduction scale texts that zoom
    // halves; the level scale near x 350 must stay as it was.
    EXPECT_FALSE (differs ({ 770, 170, 20, 20 })) << "0 stays 0";
    EXPECT_TRUE (differs ({ 770, 200, 20, 20 })) << "2 becomes 1";
    EXPECT_TRUE (differs ({ 770, 410, 20, 20 })) << "16 becomes 8";
    EXPECT_FALSE (differs ({ 350, 170, 20, 260 })) << "the level scale stays";
}

TEST_F (FullViewTest, BothChannelsHaveTheSameGeometry)
{
    FullView left (hub, 0), right (hub, 1);
    // Child order counts too: both views must add their 23 children in the same order, with
    // matching bounds index by index.
    ASSERT_EQ (left.getNumChildComponents(), 23);
    for (int i = 0; i < left.getNumChildComponents(); ++i)
        EXPECT_EQ (left.getChildComponent (i)->getBounds(), right.getChildComponent (i)->getBounds()) << i;
    // Child 0 is drawn first, so every other child paints over the logo.
    EXPECT_EQ (left.getChildComponent (0), &left.logo) << "the logo lies behind everything";
    EXPECT_EQ (left.row.ratioSelector.getBounds(), juce::Rectangle<int> (300, 27, 40, 130));
    EXPECT_EQ (left.thdEnableButton.getBounds(), juce::Rectangle<int> (1000, 490, 40, 40));
    EXPECT_EQ (left.historyGraph.getBounds(), juce::Rectangle<int> (370, 175, 400, 250));
}

TEST_F (FullViewTest, ImagesForALookByEye)
{
    for (int mode : { 0, 1, 2 })
    {
        hub.applySystemValue (COMP_MODE_1, static_cast<float> (mode));
        FullView view (hub, 0);
        // The same 201-frame sine sweep, fed to channel 1's L meters only, before each mode's
        // image is written.
        for (int i = 0; i < 201; ++i)
        {
            const double t = i / 20.0;
            hub.setNonAutomatableParamValue (nullptr, INPUT_PEAK_L, -10.0 + 6.0 * std::sin (t));
            hub.setNonAutomatableParamValue (nullptr, OUTPUT_PEAK_L, -12.0 + 4.0 * std::sin (t));
            hub.setNonAutomatableParamValue (nullptr, GR_L, 40.0 + 30.0 * std::sin (t));
        }
        tarnel::test::writeViewImage (view, "full-view-mode-" + juce::String (mode));
    }
}

TEST (FullViewHost, ASelectorClickIsOneHostGestureWithTheFinalValueOnly)
{
    TarnelPluginInstance instance;
    auto& hub = instance.getTarnelParamsManager();
    juce::uint32 now = 100000;
    // The clock is set here on the full instance's manager; the parameter is then put on step 3
    // (4:1) before the clock moves on, so the click is its own undo step.
    hub.getUndoManager().setClock ([&now] { return now; });
    FullView view (hub, 0);
    hub.applySystemValue (RATIO_STEP_1, 3.0f);
    pumpPending();
    now += 1000;

    struct HostLog : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override { values.push_back (value); }
        void parameterGestureChanged (int, bool starting) override { gestures += starting ? "(" : ")"; }
        std::vector<float> values;
        std::string gestures;
    } host;
    // The host-facing parameter, whose listeners see what a host would: gesture starts and ends
    // and normalised values.
    auto* parameter = hub.getHostParameter (RATIO_STEP_1);
    parameter->addListener (&host);
    const int undoSteps = hub.getUndoManager().getNumStates();

    // From 4:1 to 2:1: the selection passes no other position on its way.
    view.row.ratioSelector.buttons[2].triggerClick();
    pumpPending();
    parameter->removeListener (&host);

    EXPECT_EQ (host.gestures, "()");
    ASSERT_EQ (host.values.size(), 1u);
    // Steps 0 to 3 normalise as step / 3, so step 2 gives 2/3.
    EXPECT_FLOAT_EQ (host.values[0], 2.0f / 3.0f); // the second of four choices, normalised
    EXPECT_EQ (hub.getUndoManager().getNumStates(), undoSteps + 1);
    EXPECT_EQ (hub.getParamValue (RATIO_STEP_1), 2.0f);
}
