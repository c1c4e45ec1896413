/*
 * Builds the first row of a channel's controls and keeps it in step with the hub. The constructor
 * sets up and binds each knob from one table, then wires the ratio selector and auto-release
 * button to this channel's indices. The owning view calls addTo, layOut and paintCaptions, and
 * hands every hub value to showValue, which routes it to one widget or returns false. Compressor
 * modes arrive through applyModeSettings, which takes attack and release ranges from a per-mode
 * table and redraws auto release, and through applyModeSkins, which restyles every widget.
 * storedAutoRelease keeps the hub's last AUTO REL so that mode 2 can override the display without
 * losing it.
 */
#include "plugin/editor/ChannelFirstRow.h"

#include "plugin/core/ParameterTools.h"
#include "plugin/editor/KnobFormatters.h"
#include "plugin/editor/ViewCaptions.h"
#include "plugin/editor/WidgetBinding.h"

using namespace ParamData;
using namespace WidgetBinding;

namespace
{
constexpr int wnMode = 2; // the mode with fixed attack and release

// The knobs of the row, in their order in the view. Attack and release get their ranges from the
// compressor mode; these are what they start with.
struct RowKnob
{
    // A pointer to member, so one table can set up the knobs of whichever row instance is being
    // built.
    Knob ChannelFirstRow::*knob;
    int index; // of channel 1
    KnobSetup setup;
};

const RowKnob rowKnobs[] = {
    { &ChannelFirstRow::thresholdKnob,
      THRESHOLD_1,
      { -35.0f, 5.0f, 0.1f, { "-35.0", "-27.0", "-15.0", "-3.0", "+5.0" }, "[dB]", -5.0, nullptr } },
    { &ChannelFirstRow::ratioKnob,
      RATIO_FLOAT_1,
      { 0.7f, 10.0f, 0.1f, { "0.7", "2.6", "5.4", "8.2", "10.0" }, nullptr, 8.0, KnobFormatters::ratio } },
    { &ChannelFirstRow::attackKnob,
      ATTACK_1,
      { 0.1f, 250.0f, 0.1f, { "0.1", "50.0", "125.0", "200.0", "250.0" }, "[ms]", 40.0, KnobFormatters::oneDecimal } },
    { &ChannelFirstRow::releaseKnob,
      RELEASE_1,
      { 10.0f, 2000.0f, 10.0f, { "10", "400", "1000", "1600", "2000" }, "[ms]", 100.0, KnobFormatters::integer } },
    { &ChannelFirstRow::mixKnob, MIX_1, { 0.0f, 100.0f, 1.0f, { "0", "20", "50", "80", "100" }, "[%]", 100.0, KnobFormatters::integer } },
    { &ChannelFirstRow::outputKnob, OUTPUT_1, { -5.0f, 15.0f, 0.1f, { "-5.0", "-1.0", "+5.0", "+11.0", "+15.0" }, "[dB]", 0.0, nullptr } },
};

// Attack and release by compressor mode; mode 2 ("WN") shows mode 0's scales.
struct ModeTimes
{
    float attackMinimum, attackMaximum;
    std::array<const char*, 5> attackTexts;
    float releaseMaximum;
    std::array<const char*, 5> releaseTexts;
};

// Indexed directly by mode, so it needs one entry for each mode from 0 to wnMode;
// applyModeSettings refuses any other mode before indexing.
const ModeTimes modeTimes[] = {
    { 5.0f, 250.0f, { "0.1", "50.0", "125.0", "200.0", "250.0" }, 800.0f, { "10", "150", "400", "650", "800" } },
    { 0.1f, 60.0f, { "0.1", "12.0", "30.0", "48.0", "60.0" }, 2000.0f, { "10", "400", "1000", "1600", "2000" } },
    { 5.0f, 250.0f, { "0.1", "50.0", "125.0", "200.0", "250.0" }, 800.0f, { "10", "150", "400", "650", "800" } },
};

// In the order of the widgets. Each position follows from the ones before it (resolved here):
// threshold at 20; ratio right of it; the selector right of ratio at y 27; attack 75 right of the
// selector; release right of attack; auto release right of release at y 55; mix 75 right of the
// button; output right of mix.
const juce::Rectangle<int> rowBounds[] = {
    { 20, 0, 140, 140 },  { 160, 0, 140, 140 }, { 300, 27, 40, 130 }, { 415, 0, 140, 140 },
    { 555, 0, 140, 140 }, { 695, 55, 40, 40 },  { 810, 0, 140, 140 }, { 950, 0, 140, 140 },
};

// Under the auto-release button, and right of the ratio selector's four positions (values 0, 3,
// 2, 1 from the top).
const ViewCaption rowCaptions[] = {
    { "AUTO", { 675.0f, 119.0f, 80.0f, 24.0f }, juce::Justification::centred },
    { "MANUAL", { 343.0f, 27.0f, 80.0f, 30.0f }, juce::Justification::centredLeft },
    { "4:1", { 343.0f, 57.0f, 80.0f, 30.0f }, juce::Justification::centredLeft },
    { "2:1", { 343.0f, 87.0f, 80.0f, 30.0f }, juce::Justification::centredLeft },
    { "1.5:1", { 343.0f, 117.0f, 80.0f, 30.0f }, juce::Justification::centredLeft },
};
} // namespace

ChannelFirstRow::ChannelFirstRow (juce::KvParamsManager& hub, ViewBinding::Source& source, int channelToUse)
    : channel (channelToUse)
{
    for (const auto& k : rowKnobs)
    {
        applySetup (this->*k.knob, k.setup);
        bindKnob (this->*k.knob, hub, source, ViewBinding::channelIndex (k.index, channel));
    }

    const int ratioStep = ViewBinding::channelIndex (RATIO_STEP_1, channel);
    // The chosen step is written as one gesture, and the ratio knob is live only for step 0,
    // MANUAL.
    ratioSelector.onChange = [this, &hub, &source, ratioStep]
    {
        const float value = ratioSelector.getValue();
        ViewBinding::oneStepGesture (hub, &source, ratioStep, value);
        setActive (ratioKnob, value == 0.0f);
    };

    bindLatch (autoReleaseButton,
               hub,
               source,
               ViewBinding::channelIndex (AUTO_REL_1, channel),
               [this] (float written)
               {
                   // Keeps the written value so that a later showAutoRelease, for example after a
                   // mode change, can show it again.
                   storedAutoRelease = written;
                   setActive (releaseKnob, autoReleaseButton.getToggleState());
               });
}

// The same order and count as rowBounds, because layOut pairs the two by position; addTo uses this
// order as the z-order.
std::array<juce::Component*, 8> ChannelFirstRow::widgets()
{
    return { &thresholdKnob, &ratioKnob, &ratioSelector, &attackKnob, &releaseKnob, &autoReleaseButton, &mixKnob, &outputKnob };
}

void ChannelFirstRow::addTo (juce::Component& view)
{
    for (auto* child : widgets())
        view.addAndMakeVisible (child);
}

void ChannelFirstRow::layOut()
{
    const auto children = widgets();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->setBounds (rowBounds[i]);
}

void ChannelFirstRow::paintCaptions (juce::Graphics& g) const
{
    ::paintCaptions (g, rowCaptions);
}

bool ChannelFirstRow::showValue (int index, float value)
{
    for (const auto& k : rowKnobs)
        if (index == ViewBinding::channelIndex (k.index, channel))
        {
            WidgetBinding::showValue (this->*k.knob, value);
            return true;
        }

    if (index == ViewBinding::channelIndex (RATIO_STEP_1, channel))
        showRatioStep (value);
    else if (index == ViewBinding::channelIndex (AUTO_REL_1, channel))
    {
        storedAutoRelease = value;
        showAutoRelease();
    }
    else
        return false;
    return true;
}

void ChannelFirstRow::showRatioStep (float value)
{
    // Positions from the top stand for steps 0 (MANUAL), 3, 2 and 1.
    if (value >= 0.0f && value < 4.0f)
    {
        const int step = static_cast<int> (value);
        const int positionOfStep[] = { 0, 3, 2, 1 };
        for (int p = 0; p < 4; ++p)
            ratioSelector.buttons[static_cast<size_t> (p)].setToggleState (positionOfStep[step] == p, juce::dontSendNotification);
    }
    setActive (ratioKnob, value == 0.0f);
}

void ChannelFirstRow::showAutoRelease()
{
    if (compMode == wnMode)
    {
        // Mode 2 shows auto release on and greyed without touching storedAutoRelease, so the hub's
        // own value comes back once the mode changes.
        autoReleaseButton.setToggleState (true, juce::dontSendNotification);
        autoReleaseButton.setButtonActive (false);
        setActive (releaseKnob, false);
        return;
    }
    autoReleaseButton.setButtonActive (true);
    autoReleaseButton.setToggleState (ViewBinding::toggleShowing (storedAutoRelease), juce::dontSendNotification);
    setActive (releaseKnob, ViewBinding::toggleShowing (storedAutoRelease));
}

void ChannelFirstRow::applyModeSettings (int mode)
{
    // An out-of-range mode returns before compMode changes, so the modeTimes lookup stays within
    // its three entries.
    if (mode < 0 || mode > wnMode)
        return;
    compMode = mode;

    const auto& times = modeTimes[mode];
    setRangeAndScale (attackKnob, times.attackMinimum, times.attackMaximum, 0.1f, times.attackTexts);
    setRangeAndScale (releaseKnob, 10.0f, times.releaseMaximum, 10.0f, times.releaseTexts);
    setActive (attackKnob, mode != wnMode);
    // Runs after compMode is updated, so the auto-release display follows the new mode.
    showAutoRelease();
}

void ChannelFirstRow::applyModeSkins (int mode)
{
    for (const auto& k : rowKnobs)
        setCompMode (this->*k.knob, mode);
    setCompMode (autoReleaseButton, mode);
    // The top position, MANUAL, is visible only in mode 0; the selector repaints only when the
    // mode really changes.
    if (ratioSelector.compMode != mode)
    {
        ratioSelector.compMode = mode;
        ratioSelector.buttons[0].setVisible (mode == 0);
        ratioSelector.repaint();
    }
}
