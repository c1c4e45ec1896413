/*
 * Drives SidechainView against a real TarnelParamsManager. Values applied to the hub have to show
 * on the knobs and buttons, and typed entries and clicks have to land in the hub. HubRecorder
 * records what the hub reports, so tests can compare the kind, source, parameter and value of each
 * event in order. A view built with channel 0 follows the _1 parameters and one built with channel
 * 1 follows the _2 parameters.
 */
#include <gtest/gtest.h>

#include "plugin/core/ParamsManager.h"
#include "plugin/editor/SidechainView.h"
#include "support/HubRecorder.h"
#include "support/KnobEntry.h"
#include "support/MessageLoop.h"
#include "support/ViewImages.h"

using namespace ParamData;
using tarnel::test::HubRecorder;
using tarnel::test::pumpPending;
using tarnel::test::TypedEntry;
using tarnel::test::typeIntoKnob;
using Event = HubRecorder::Event;
using K = HubRecorder::Kind;

namespace
{
// The address the hub knows a view by.
const void* asSource (juce::KvParamsManager::AutomatableParamListener& view)
{
    // Taking the address through the listener base gives that base's address, which can differ
    // from the view's own address when the view has more than one base.
    return &view;
}

struct SidechainViewTest : ::testing::Test
{
    // Listens to every parameter from the start; tests clear the recorder right before the action
    // they check.
    SidechainViewTest() { recorder.listenToAll(); }

    // Pumps the message loop after the click, so anything the click posted has run before
    // checking.
    void click (juce::Button& button)
    {
        button.triggerClick();
        pumpPending();
    }

    TarnelParamsManager hub { nullptr };
    // Declared after the hub, so it is built after the hub and destroyed before it.
    HubRecorder recorder { hub };
};
} // namespace

// Channel 1 reads the _2 parameters. A knob shows the step in its own unit and format, not the raw
// step.
TEST_F (SidechainViewTest, KnobsReadTheUnitsStepsInItsUnits)
{
    SidechainView view (hub, 1);
    struct Case
    {
        Knob& knob;
        int index;
        float step;
        const char* text;
    };
    const Case cases[] = {
        { view.gainKnob, SC_MF_GAIN_2, 0.0f, "-15.0 [dB]" },   { view.gainKnob, SC_MF_GAIN_2, 124.0f, "-0.1 [dB]" },
        { view.gainKnob, SC_MF_GAIN_2, 226.0f, "+10.2 [dB]" }, { view.freqKnob, SC_MF_FREQ_2, 68.0f, "2.15 [kHz]" },
        { view.hpfKnob, SC_HPF_FREQ_2, 17.0f, "370 [Hz]" },    { view.qKnob, SC_MF_Q_2, 26.0f, "2.8" },
        { view.lpfKnob, SC_LPF_FREQ_2, 2.0f, "2 [kHz]" },
    };
    for (const auto& c : cases)
    {
        // applySystemValue takes the step, not the value the knob displays.
        hub.applySystemValue (c.index, c.step);
        EXPECT_EQ (c.knob.getSliderValueText(), juce::String (c.text)) << paramName[c.index];
    }
}

TEST_F (SidechainViewTest, ATypedNumberIsReadInTheLabelsOwnUnits)
{
    SidechainView view (hub, 0);
    // Halfway between two shown values, the lower step: 25 Hz, -12.3 and 10.1 dB, 1.8 kHz, Q 1.25, 2.7
    // and 5.9, 7.5 kHz.
    const TypedEntry cases[] = {
        { view.hpfKnob, SC_HPF_FREQ_1, "100", 9.0f, "100 [Hz]" },
        { view.hpfKnob, SC_HPF_FREQ_1, "25", 1.0f, "20 [Hz]" },
        { view.hpfKnob, SC_HPF_FREQ_1, "120", 10.0f, "110 [Hz]" },
        { view.hpfKnob, SC_HPF_FREQ_1, "121 Hz", 11.0f, "130 [Hz]" },
        { view.hpfKnob, SC_HPF_FREQ_1, "335,5", 17.0f, "370 [Hz]" },
        { view.hpfKnob, SC_HPF_FREQ_1, "5", 1.0f, "20 [Hz]" },
        { view.hpfKnob, SC_HPF_FREQ_1, "1000", 17.0f, "370 [Hz]" },
        { view.gainKnob, SC_MF_GAIN_1, "+7.5", 200.0f, "+7.5 [dB]" },
        { view.gainKnob, SC_MF_GAIN_1, "-12.3", 13.0f, "-12.4 [dB]" },
        { view.gainKnob, SC_MF_GAIN_1, "12.35", 237.0f, "+12.4 [dB]" },
        { view.gainKnob, SC_MF_GAIN_1, "10.1", 225.0f, "+10.0 [dB]" },
        { view.gainKnob, SC_MF_GAIN_1, "-0,04", 125.0f, "0.0 [dB]" },
        { view.gainKnob, SC_MF_GAIN_1, "-99", 0.0f, "-15.0 [dB]" },
        { view.gainKnob, SC_MF_GAIN_1, "+ 20", 250.0f, "+15.0 [dB]" },
        { view.freqKnob, SC_MF_FREQ_1, "2.15", 68.0f, "2.15 [kHz]" },
        { view.freqKnob, SC_MF_FREQ_1, "3", 105.0f, "3.01 [kHz]" },
        { view.freqKnob, SC_MF_FREQ_1, "1.8", 51.0f, "1.79 [kHz]" },
        { view.freqKnob, SC_MF_FREQ_1, "0.1", 0.0f, "0.46 [kHz]" },
        { view.freqKnob, SC_MF_FREQ_1, "20", 255.0f, "10.58 [kHz]" },
        { view.qKnob, SC_MF_Q_1, "1.2", 11.0f, "1.2" },
        { view.qKnob, SC_MF_Q_1, "+ 1.25", 11.0f, "1.2" },
        { view.qKnob, SC_MF_Q_1, "2.7", 25.0f, "2.6" },
        { view.qKnob, SC_MF_Q_1, "3,3", 27.0f, "3.6" },
        { view.qKnob, SC_MF_Q_1, "5.9", 28.0f, "4.8" },
        { view.qKnob, SC_MF_Q_1, "0", 1.0f, "0.2" },
        { view.qKnob, SC_MF_Q_1, "100", 30.0f, "8.0" },
        { view.lpfKnob, SC_LPF_FREQ_1, "7", 7.0f, "7 [kHz]" },
        { view.lpfKnob, SC_LPF_FREQ_1, "7.5", 7.0f, "7 [kHz]" },
        { view.lpfKnob, SC_LPF_FREQ_1, "7.6", 8.0f, "8 [kHz]" },
        { view.lpfKnob, SC_LPF_FREQ_1, "0", 2.0f, "2 [kHz]" },
        { view.lpfKnob, SC_LPF_FREQ_1, "44", 20.0f, "20 [kHz]" },
    };
    for (const auto& c : cases)
    {
        // From the far end of the range, so every entry moves the knob.
        const auto first = static_cast<float> (c.knob.slider.getMinimum());
        // Starts from whichever end differs from the expected step: the minimum, unless the
        // minimum is the expected step, then the maximum.
        hub.applySystemValue (c.index, c.value > first ? first : static_cast<float> (c.knob.slider.getMaximum()));

        typeIntoKnob (c.knob, c.typed);

        EXPECT_EQ (hub.getParamValue (c.index), c.value) << c.knob.caption << " typed \"" << c.typed << "\"";
        EXPECT_EQ (c.knob.getSliderValueText(), juce::String (c.text)) << c.knob.caption << " typed \"" << c.typed << "\"";
        // After entry the label goes back to showing the caption rather than the typed text.
        EXPECT_EQ (c.knob.label.getText(), c.knob.caption);
    }
}

// Engage buttons are drawn inverted: a stored 0 (disengaged) turns the button on and makes the
// knobs of that section inactive.
TEST_F (SidechainViewTest, EngagesShowInvertedAndEnableTheirKnobs)
{
    SidechainView view (hub, 0);
    ASSERT_FALSE (view.midEngageButton.getToggleState()) << "engaged by default";
    ASSERT_TRUE (view.gainKnob.active);

    hub.applySystemValue (SC_MF_ENGAGE_1, 0.0f);
    EXPECT_TRUE (view.midEngageButton.getToggleState());
    // Only the mid-band knobs depend on the mid engage; the high-pass knob stays active.
    for (auto* knob : { &view.gainKnob, &view.freqKnob, &view.qKnob })
        EXPECT_FALSE (knob->active);
    EXPECT_TRUE (view.hpfKnob.active);

    // Channel 2 values must not move the buttons of this channel 0 view.
    hub.applySystemValue (SC_MF_ENGAGE_2, 1.0f);
    hub.applySystemValue (SC_HW_INSERT_2, 1.0f);
    EXPECT_TRUE (view.midEngageButton.getToggleState()) << "the other channel changes nothing";
    EXPECT_TRUE (view.insertButton.getToggleState());

    recorder.clear();
    click (view.hpfEngageButton);
    const auto* source = asSource (view);
    // A click is expected as one gesture of begin, value and end, all from the view's listener
    // address. The value is 0 because the click disengages the filter, and that also makes the
    // high-pass knob inactive.
    EXPECT_EQ (recorder.eventsFor (SC_HPF_ENGAGE_1),
               (std::vector<Event> { { K::begin, source, SC_HPF_ENGAGE_1, 0.0 },
                                     { K::value, source, SC_HPF_ENGAGE_1, 0.0 },
                                     { K::end, source, SC_HPF_ENGAGE_1, 0.0 } }));
    EXPECT_FALSE (view.hpfKnob.active);
}

// SIDECHAIN_LISTEN is one non-automatable value shared by both channel views. Clicking either view
// flips it for both, and the hub reports a single naValue with no gesture and no source.
TEST_F (SidechainViewTest, ListenIsOneValueForBothChannelsWithoutGesture)
{
    SidechainView left (hub, 0), right (hub, 1);
    // Added so changes to the non-automatable listen value are recorded too.
    recorder.listenToNa (SIDECHAIN_LISTEN);
    // Both buttons start on while the stored value is false; they show the opposite of the stored
    // value.
    ASSERT_TRUE (left.listenButton.getToggleState());
    ASSERT_TRUE (right.listenButton.getToggleState());

    click (left.listenButton);
    EXPECT_TRUE (static_cast<bool> (hub.getNonAutomatableParamValue (SIDECHAIN_LISTEN)));
    EXPECT_FALSE (right.listenButton.getToggleState());
    EXPECT_EQ (recorder.events, (std::vector<Event> { { K::naValue, nullptr, SIDECHAIN_LISTEN, 1.0 } }));

    click (right.listenButton);
    EXPECT_FALSE (static_cast<bool> (hub.getNonAutomatableParamValue (SIDECHAIN_LISTEN)));
    EXPECT_TRUE (left.listenButton.getToggleState());
}

// A comp mode change recolours the view and passes the mode to its knobs and buttons. The gain
// knob keeps its range and value, and no other parameter is touched.
TEST_F (SidechainViewTest, ModeRecoloursAndReskinsOnly)
{
    SidechainView view (hub, 0);
    hub.applySystemValue (SC_MF_GAIN_1, 200.0f);
    recorder.clear();
    hub.applySystemValue (COMP_MODE_1, 2.0f);
    // Pumped so any restyling queued on the message loop has run before the checks.
    pumpPending();
    EXPECT_EQ (view.backgroundColour.getARGB(), 0xff464646u);
    EXPECT_EQ (view.qKnob.compMode, 2);
    EXPECT_EQ (view.listenButton.compMode, 2);
    EXPECT_EQ (view.gainKnob.slider.getMaximum(), 250.0);
    EXPECT_EQ (view.gainKnob.slider.getValue(), 200.0);
    EXPECT_EQ (recorder.eventsFor (COMP_MODE_1).size(), recorder.events.size()) << "nothing but the mode changed";
}

// Writes a picture of the view to look at by eye; the test makes no checks of its own.
TEST_F (SidechainViewTest, ImageForALookByEye)
{
    SidechainView view (hub, 0);
    tarnel::test::writeViewImage (view, "sidechain-view");
}
