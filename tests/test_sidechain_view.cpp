/*
 * Tests a sidechain view bound to one channel of a params hub. Each fixture builds a stand-alone
 * hub and a recorder that logs every hub event from the start. Values are pushed through the hub
 * to check what the view shows, and buttons are clicked to check what the view writes back. Clicks
 * are asynchronous, so each click pumps the message queue before the results are read.
 */
#include <gtest/gtest.h>

#include "plugin/ParamsManager.h"
#include "plugin/SidechainView.h"
#include "support/HubRecorder.h"
#include "support/MessageLoop.h"
#include "support/ViewImages.h"

using namespace ParamData;
using tarnel::test::HubRecorder;
using tarnel::test::pumpPending;
using Event = HubRecorder::Event;
using K = HubRecorder::Kind;

namespace
{
// The address the hub knows a view by.
const void* asSource (juce::KvParamsManager::AutomatableParamListener& view)
{
    // The hub identifies a view by the address of its listener base, which can differ from the
    // view's own address under multiple inheritance; expected events are built with this address.
    return &view;
}

struct SidechainViewTest : ::testing::Test
{
    SidechainViewTest() { recorder.listenToAll(); }

    void click (juce::Button& button)
    {
        // triggerClick posts the click as a message, so nothing changes until the pending messages
        // are pumped.
        button.triggerClick();
        pumpPending();
    }

    TarnelParamsManager hub { nullptr };
    HubRecorder recorder { hub };
};
} // namespace

TEST_F (SidechainViewTest, KnobsReadTheUnitsStepsInItsUnits)
{
    // Channel index 1 is the second channel, so its knobs follow the _2 parameters.
    SidechainView view (hub, 1);
    struct Case
    {
        Knob& knob;
        int index;
        float step;
        const char* text;
    };
    // Each case sets a raw step and reads the knob's text, e.g. gain step 0 reads -15.0 dB and
    // step 226 reads +10.2 dB.
    const Case cases[] = {
        { view.gainKnob, SC_MF_GAIN_2, 0.0f, "-15.0 [dB]" },   { view.gainKnob, SC_MF_GAIN_2, 124.0f, "-0.1 [dB]" },
        { view.gainKnob, SC_MF_GAIN_2, 226.0f, "+10.2 [dB]" }, { view.freqKnob, SC_MF_FREQ_2, 68.0f, "2.15 [kHz]" },
        { view.hpfKnob, SC_HPF_FREQ_2, 17.0f, "370 [Hz]" },    { view.qKnob, SC_MF_Q_2, 26.0f, "2.8" },
        { view.lpfKnob, SC_LPF_FREQ_2, 2.0f, "2 [kHz]" },
    };
    for (const auto& c : cases)
    {
        // The step goes in through the hub, not the knob, so the case checks that the view follows
        // hub changes.
        hub.applySystemValue (c.index, c.step);
        EXPECT_EQ (c.knob.getSliderValueText(), juce::String (c.text)) << paramName[c.index];
    }
}

TEST_F (SidechainViewTest, EngagesShowInvertedAndEnableTheirKnobs)
{
    SidechainView view (hub, 0);
    ASSERT_FALSE (view.midEngageButton.getToggleState()) << "engaged by default";
    ASSERT_TRUE (view.gainKnob.active);

    // Engage is shown inverted: a value of 0 lights the button and deactivates the three mid-band
    // knobs, while the high-pass knob stays active.
    hub.applySystemValue (SC_MF_ENGAGE_1, 0.0f);
    EXPECT_TRUE (view.midEngageButton.getToggleState());
    for (auto* knob : { &view.gainKnob, &view.freqKnob, &view.qKnob })
        EXPECT_FALSE (knob->active);
    EXPECT_TRUE (view.hpfKnob.active);

    hub.applySystemValue (SC_MF_ENGAGE_2, 1.0f);
    hub.applySystemValue (SC_HW_INSERT_2, 1.0f);
    EXPECT_TRUE (view.midEngageButton.getToggleState()) << "the other channel changes nothing";
    EXPECT_TRUE (view.insertButton.getToggleState());

    // Clearing the recorder drops the events from the setup above, so only the click's events are
    // compared.
    recorder.clear();
    click (view.hpfEngageButton);
    const auto* source = asSource (view);
    // One click writes 0 to the high-pass engage inside a begin, value, end gesture whose source
    // is this view.
    EXPECT_EQ (recorder.eventsFor (SC_HPF_ENGAGE_1),
               (std::vector<Event> { { K::begin, source, SC_HPF_ENGAGE_1, 0.0 },
                                     { K::value, source, SC_HPF_ENGAGE_1, 0.0 },
                                     { K::end, source, SC_HPF_ENGAGE_1, 0.0 } }));
    EXPECT_FALSE (view.hpfKnob.active);
}

TEST_F (SidechainViewTest, ListenIsOneValueForBothChannelsWithoutGesture)
{
    SidechainView left (hub, 0), right (hub, 1);
    // Listen is a single non-automatable value shared by both channels, so it is followed
    // separately.
    recorder.listenToNa (SIDECHAIN_LISTEN);
    ASSERT_TRUE (left.listenButton.getToggleState());
    ASSERT_TRUE (right.listenButton.getToggleState());

    click (left.listenButton);
    EXPECT_TRUE (static_cast<bool> (hub.getNonAutomatableParamValue (SIDECHAIN_LISTEN)));
    EXPECT_FALSE (right.listenButton.getToggleState());
    // A single event with no source and no begin or end: non-automatable writes carry no gesture.
    EXPECT_EQ (recorder.events, (std::vector<Event> { { K::naValue, nullptr, SIDECHAIN_LISTEN, 1.0 } }));

    click (right.listenButton);
    EXPECT_FALSE (static_cast<bool> (hub.getNonAutomatableParamValue (SIDECHAIN_LISTEN)));
    EXPECT_TRUE (left.listenButton.getToggleState());
}

TEST_F (SidechainViewTest, ModeRecoloursAndReskinsOnly)
{
    SidechainView view (hub, 0);
    hub.applySystemValue (SC_MF_GAIN_1, 200.0f);
    recorder.clear();
    hub.applySystemValue (COMP_MODE_1, 2.0f);
    pumpPending();
    EXPECT_EQ (view.backgroundColour.getARGB(), 0xff464646u);
    EXPECT_EQ (view.qKnob.compMode, 2);
    EXPECT_EQ (view.listenButton.compMode, 2);
    // The maximum and the value set before the mode change both stay the same, so a mode switch
    // reskins the knob without rescaling it or writing to it.
    EXPECT_EQ (view.gainKnob.slider.getMaximum(), 250.0);
    EXPECT_EQ (view.gainKnob.slider.getValue(), 200.0);
    // Every recorded event concerns the mode parameter, so the view wrote nothing back.
    EXPECT_EQ (recorder.eventsFor (COMP_MODE_1).size(), recorder.events.size()) << "nothing but the mode changed";
}

TEST_F (SidechainViewTest, ImageForALookByEye)
{
    SidechainView view (hub, 0);
    // Writes a picture of the view for a person to inspect; nothing is asserted.
    tarnel::test::writeViewImage (view, "sidechain-view");
}
