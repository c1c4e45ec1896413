/*
 * Builds one channel's sidechain panel and binds its filter knobs and latches to that channel's
 * hub parameters. Engage buttons turn their filter knobs on or off both when clicked and when the
 * hub reports a value. Subscribing delivers the stored values at once, so the panel starts out
 * showing them. LISTEN is a single value shared by both channels, and its button shows the
 * negation of that value. The compressor mode sets the panel colour and the widgets' skins.
 */
#include "plugin/editor/SidechainView.h"

#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/KnobFormatters.h"
#include "plugin/editor/PanelPainting.h"
#include "plugin/editor/WidgetBinding.h"

using namespace KnobFormatters;
using namespace ParamData;
using namespace WidgetBinding;

namespace
{
// Ties a knob member to its parameter index and setup; channelIndex maps the index to this view's
// channel.
struct FilterKnob
{
    Knob SidechainView::*knob;
    int index; // of channel 1
    KnobSetup setup;
};

// The knobs hold the unit's steps; the reset values are the parameters' defaults. A typed number is
// read in the label's terms.
const FilterKnob filterKnobs[] = {
    { &SidechainView::hpfKnob,
      SC_HPF_FREQ_1,
      { 1.0f, 17.0f, 1.0f, { "20", "50", "100", "220", "370" }, "[Hz]", 1.0, highPass, highPassStep } },
    { &SidechainView::gainKnob,
      SC_MF_GAIN_1,
      { 0.0f, 250.0f, 1.0f, { "-15.0", "-7.5", "0.0", "+7.5", "+15.0" }, "[dB]", 125.0, midGain, midGainStep } },
    { &SidechainView::freqKnob,
      SC_MF_FREQ_1,
      { 0.0f, 255.0f, 1.0f, { "0.46", "1.8", "3.6", "6.5", "10.58" }, "[kHz]", 50.0, midFrequency, midFrequencyStep } },
    { &SidechainView::qKnob, SC_MF_Q_1, { 1.0f, 30.0f, 1.0f, { "0.2", "0.8", "1.7", "2.5", "8.0" }, nullptr, 10.0, midQ, midQStep } },
    { &SidechainView::lpfKnob, SC_LPF_FREQ_1, { 2.0f, 20.0f, 1.0f, { "2", "6", "11", "16", "20" }, "[kHz]", 20.0, integer, lowPassStep } },
};

// Knob values first, so each engage that follows sets its knobs' enables.
const int shownParams[] = { COMP_MODE_1,   SC_HPF_FREQ_1,  SC_MF_GAIN_1,    SC_MF_FREQ_1,   SC_MF_Q_1,
                            SC_LPF_FREQ_1, SC_HW_INSERT_1, SC_HPF_ENGAGE_1, SC_MF_ENGAGE_1, SC_LPF_ENGAGE_1 };

// Each caption is drawn under its button in paint.
const std::pair<SingleButton SidechainView::*, const char*> buttonCaptions[] = {
    { &SidechainView::insertButton, "INSERT" },    { &SidechainView::hpfEngageButton, "ENGAGE" },
    { &SidechainView::midEngageButton, "ENGAGE" }, { &SidechainView::lpfEngageButton, "ENGAGE" },
    { &SidechainView::listenButton, "LISTEN" },
};
} // namespace

SidechainView::SidechainView (TarnelParamsManager& hub, int channelToUse)
    : channel (channelToUse),
      paramsManager (hub),
      subscriptions (hub)
{
    // Fills every pixel, so the other channel's view lying behind it is not painted at all.
    setOpaque (true);
    for (auto* child : std::initializer_list<juce::Component*> { &insertButton,
                                                                 &hpfEngageButton,
                                                                 &hpfKnob,
                                                                 &midEngageButton,
                                                                 &gainKnob,
                                                                 &freqKnob,
                                                                 &qKnob,
                                                                 &lpfEngageButton,
                                                                 &lpfKnob,
                                                                 &listenButton })
        addAndMakeVisible (child);

    for (const auto& k : filterKnobs)
    {
        // Each knob gets its range, scale texts, unit and reset value from the table, and is then
        // bound to this channel's parameter.
        applySetup (this->*k.knob, k.setup);
        bindKnob (this->*k.knob, hub, *this, ViewBinding::channelIndex (k.index, channel));
    }

    const auto index = [this] (int firstChannelIndex) { return ViewBinding::channelIndex (firstChannelIndex, channel); };
    bindLatch (insertButton, hub, *this, index (SC_HW_INSERT_1));
    // A written value above 0 enables the knob; 0 disables it.
    bindLatch (hpfEngageButton, hub, *this, index (SC_HPF_ENGAGE_1), [this] (float written) { setActive (hpfKnob, written > 0.0f); });
    bindLatch (midEngageButton,
               hub,
               *this,
               index (SC_MF_ENGAGE_1),
               [this] (float written)
               {
                   for (auto* knob : { &gainKnob, &freqKnob, &qKnob })
                       setActive (*knob, written > 0.0f);
               });
    bindLatch (lpfEngageButton, hub, *this, index (SC_LPF_ENGAGE_1), [this] (float written) { setActive (lpfKnob, written > 0.0f); });

    // LISTEN is a switch of the unit, not a host parameter: one value for both channels, no gesture.
    listenButton.onClick = [this]
    { paramsManager.setNonAutomatableParamValue (this, SIDECHAIN_LISTEN, juce::var (! listenButton.getToggleState())); };

    // Each value is delivered on subscribing, so the panel shows the stored state from the start.
    for (int i : shownParams)
        subscriptions.add (*this, index (i), juce::KvParamsManager::notifyOnSubscribe);
    // Delivered at once; the button is lit while SIDECHAIN LISTEN is false.
    subscriptions.addNonAutomatable (*this, SIDECHAIN_LISTEN, juce::KvParamsManager::notifyOnSubscribe);

    // Both channels' views are 1100 x 150, so the editor can lay one exactly over the other and
    // add 150 to the height.
    setSize (1100, 150);
}

SidechainView::~SidechainView() = default;

void SidechainView::resized()
{
    // Buttons 40 x 40 at y 55, knobs 140 x 140 at y 0, each keeping its size; each engage 35 right
    // of what stands before it, its filter's knobs right after it.
    const std::pair<juce::Component*, juce::Point<int>> places[] = {
        { &insertButton, { 30, 55 } }, { &hpfEngageButton, { 105, 55 } }, { &hpfKnob, { 145, 0 } }, { &midEngageButton, { 320, 55 } },
        { &gainKnob, { 360, 0 } },     { &freqKnob, { 500, 0 } },         { &qKnob, { 640, 0 } },   { &lpfEngageButton, { 815, 55 } },
        { &lpfKnob, { 855, 0 } },      { &listenButton, { 1030, 55 } },
    };
    // For example, the high-pass knob covers x 145..285, and the mid engage stands at 285 + 35 =
    // 320.
    for (const auto& [child, position] : places)
        child->setTopLeftPosition (position);
}

void SidechainView::paint (juce::Graphics& g)
{
    PanelPainting::paintPanel (g, getLocalBounds(), backgroundColour);
    for (const auto& [button, text] : buttonCaptions)
    {
        const auto b = (this->*button).getBounds();
        // Centred under the button in a box widened 20 px each side; for the insert button at (30,
        // 55) the box is x 10, y 119, 80 wide.
        g.drawFittedText (text, { b.getX() - 20, b.getBottom() + 24, b.getWidth() + 40, 24 }, juce::Justification::centred, 1, 0.0f);
    }
    g.drawFittedText ("SIDECHAIN ", { 14, 10, getWidth(), getHeight() }, juce::Justification::topLeft, 1, 0.0f);
}

void SidechainView::paramValueChanged (int index, float value)
{
    // Converts a channel-1 index to this view's channel before comparing.
    const auto is = [this, index] (int firstChannelIndex) { return index == ViewBinding::channelIndex (firstChannelIndex, channel); };

    if (is (COMP_MODE_1))
        setCompMode (KnobFormatters::stepWithin (value, -1, 3));
    else if (is (SC_HW_INSERT_1))
        insertButton.setToggleState (ViewBinding::toggleShowing (value), juce::dontSendNotification);
    else if (is (SC_HPF_ENGAGE_1))
        showEngage (hpfEngageButton, { &hpfKnob }, value);
    else if (is (SC_MF_ENGAGE_1))
        showEngage (midEngageButton, { &gainKnob, &freqKnob, &qKnob }, value);
    else if (is (SC_LPF_ENGAGE_1))
        showEngage (lpfEngageButton, { &lpfKnob }, value);
    else
        for (const auto& k : filterKnobs)
            if (is (k.index))
                showValue (this->*k.knob, value);
}

void SidechainView::showEngage (SingleButton& button, std::initializer_list<Knob*> knobs, float value)
{
    // Mirrors the hub: the toggle follows the value, and knobs are enabled only for values above
    // 0.
    button.setToggleState (ViewBinding::toggleShowing (value), juce::dontSendNotification);
    for (auto* knob : knobs)
        setActive (*knob, value > 0.0f);
}

void SidechainView::nonAutomatableParamValueChanged (int index, juce::var value)
{
    if (index == SIDECHAIN_LISTEN)
        listenButton.setToggleState (! static_cast<bool> (value), juce::dontSendNotification);
}

void SidechainView::setCompMode (int mode)
{
    // Only modes 0..2 change the colour; the skins get any mode.
    if (mode >= 0 && mode <= 2)
        backgroundColour = PanelPainting::modeColour (mode, backgroundColour);
    for (const auto& k : filterKnobs)
        WidgetBinding::setCompMode (this->*k.knob, mode);
    for (auto* button : { &insertButton, &hpfEngageButton, &midEngageButton, &lpfEngageButton, &listenButton })
        WidgetBinding::setCompMode (*button, mode);
    repaint();
}
