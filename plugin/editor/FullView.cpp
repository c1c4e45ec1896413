#include "plugin/editor/FullView.h"

#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/KnobFormatters.h"
#include "plugin/editor/PanelPainting.h"
#include "plugin/editor/ViewCaptions.h"
#include "plugin/editor/WidgetBinding.h"

using namespace ParamData;
using namespace WidgetBinding;

namespace
{
struct ViewKnob
{
    Knob FullView::*knob;
    int index; // of channel 1
    KnobSetup setup;
};

// The knobs below the first row.
const ViewKnob viewKnobs[] = {
    { &FullView::kneeKnob, KNEE_1, { 0.0f, 20.0f, 1.0f, { "0", "4", "10", "16", "20" }, "[dB]", 5.0, KnobFormatters::integer } },
    { &FullView::rangeKnob,
      RANGE_VALUE_1,
      { 0.5f, 20.0f, 0.1f, { "0.5", "4.5", "10.5", "16.0", "20.0" }, "[dB]", 10.0, KnobFormatters::oneDecimal } },
    { &FullView::driveKnob, DRIVE_VALUE_1, { -10.0f, 10.0f, 0.1f, { "-10.0", "-6.0", "0.0", "+6.0", "+10.0" }, "[dB]", -1.0, nullptr } },
    { &FullView::thdKnob, THD_1, { 0.0f, 100.0f, 1.0f, { "0", "20", "50", "80", "100" }, "[%]", 0.0, KnobFormatters::integer } },
    { &FullView::widthKnob, WIDTH_1, { -8.0f, 8.0f, 0.1f, { "-8.0", "-5.0", "0.0", "+5.0", "+8.0" }, "[dB]", 0.0, nullptr } },
};

// What the view shows, in subscription order: the channel mode and compressor mode first, since
// they decide ranges and enables of the values after them.
const int shownParams[] = { COMP_MODE_1,  THRESHOLD_1,   RATIO_STEP_1, RATIO_FLOAT_1,  ATTACK_1,      RELEASE_1, AUTO_REL_1,
                            MIX_1,        OUTPUT_1,      KNEE_1,       RANGE_ENABLE_1, RANGE_VALUE_1, SC_TYPE_1, SC_FEED_1,
                            DRIVE_MODE_1, DRIVE_VALUE_1, THD_ENABLE_1, THD_1,          WIDTH_1 };

const int meterValues[] = { INPUT_PEAK_L, INPUT_PEAK_R, OUTPUT_PEAK_L, OUTPUT_PEAK_R, GR_L, GR_R };

const ViewCaption captions[] = {
    { "ENABLE", { 190.0f, 355.0f, 80.0f, 24.0f }, juce::Justification::centred },
    { "ODD", { 815.0f, 525.0f, 80.0f, 24.0f }, juce::Justification::centred },
    { "EVEN", { 865.0f, 525.0f, 80.0f, 24.0f }, juce::Justification::centred },
    { "ENABLE", { 980.0f, 525.0f, 80.0f, 24.0f }, juce::Justification::centred },
    { "SIDECHAIN DETECTION", { 55.0f, 410.0f, 210.0f, 20.0f }, juce::Justification::centredTop },
    { "PEAK", { 35.0f, 475.0f, 50.0f, 24.0f }, juce::Justification::centredRight },
    { "RMS", { 95.0f, 475.0f, 50.0f, 24.0f }, juce::Justification::centredLeft },
    { "FORWARD", { 145.0f, 475.0f, 80.0f, 24.0f }, juce::Justification::centredRight },
    // Left-aligned, so the wider box only keeps the word whole in the product's font.
    { "BACKWARD", { 235.0f, 475.0f, 100.0f, 24.0f }, juce::Justification::centredLeft },
};

// Under the meters: IN ends at the input meter's right edge, OUT starts at the output meter's left.
const ViewCaption meterCaptions[] = {
    { "IN", { 305.0f, 430.0f, 30.0f, 20.0f }, juce::Justification::centredRight },
    { "OUT", { 340.0f, 430.0f, 30.0f, 20.0f }, juce::Justification::centredLeft },
    { "GR", { 785.0f, 430.0f, 20.0f, 20.0f }, juce::Justification::centred },
};

constexpr float graphScaleFontHeight = 10.0f;

// Pixel rows of the 250-row graph: level 0 dB on row 35 at 7.5 rows per dB; no gain reduction on
// row 5, 15 rows per 10 units of the value.
float levelRow (float level)
{
    return 35.0f - 7.5f * level;
}
float gainReductionRow (float value)
{
    return 5.0f + 15.0f * (0.1f * value);
}
} // namespace

FullView::FullView (TarnelParamsManager& hub, int channelToUse)
    : channel (channelToUse),
      row (hub, *this, channelToUse),
      paramsManager (hub),
      subscriptions (hub)
{
    logo.fillColour = juce::Colours::white;

    // Fills every pixel, so the other channel's view lying behind it is not painted at all.
    setOpaque (true);
    addAndMakeVisible (logo);
    row.addTo (*this);
    for (auto* child : std::initializer_list<juce::Component*> { &kneeKnob,
                                                                 &rangeEnableButton,
                                                                 &rangeKnob,
                                                                 &sidechainTypeSelector,
                                                                 &sidechainFeedSelector,
                                                                 &driveModeSelector,
                                                                 &thdEnableButton,
                                                                 &driveKnob,
                                                                 &thdKnob,
                                                                 &widthKnob,
                                                                 &inputMeter,
                                                                 &grMeter,
                                                                 &outputMeter,
                                                                 &historyGraph })
        addAndMakeVisible (child);

    for (const auto& k : viewKnobs)
        applySetup (this->*k.knob, k.setup);
    bindWidgets();

    subscriptions.add (*this, CHANNEL, juce::KvParamsManager::notifyOnSubscribe);
    for (int index : shownParams)
        subscriptions.add (*this, ViewBinding::channelIndex (index, channel), juce::KvParamsManager::notifyOnSubscribe);
    for (int index : meterValues)
        subscriptions.addNonAutomatable (*this, index, juce::KvParamsManager::subscribeSilently);
    subscriptions.addNonAutomatable (*this, GR_ZOOM, juce::KvParamsManager::notifyOnSubscribe);
    subscriptions.addNonAutomatable (*this, IS_CONNECTED, juce::KvParamsManager::subscribeSilently);

    setSize (1100, 550);
}

FullView::~FullView() = default;

void FullView::bindWidgets()
{
    auto& hub = paramsManager;
    for (const auto& k : viewKnobs)
        bindKnob (this->*k.knob, hub, *this, ViewBinding::channelIndex (k.index, channel));

    bindLatch (rangeEnableButton,
               hub,
               *this,
               ViewBinding::channelIndex (RANGE_ENABLE_1, channel),
               [this] (float written) { setActive (rangeKnob, written > 0.0f); });
    bindLatch (thdEnableButton,
               hub,
               *this,
               ViewBinding::channelIndex (THD_ENABLE_1, channel),
               [this] (float written) { setActive (thdKnob, written > 0.0f); });

    const auto bindPair = [this, &hub] (DoubleSelector& selector, int index)
    {
        selector.onChange = [this, &selector, &hub, index]
        { ViewBinding::oneStepGesture (hub, this, index, selector.buttons[0].getToggleState() ? 0.0f : 1.0f); };
    };
    bindPair (sidechainTypeSelector, ViewBinding::channelIndex (SC_TYPE_1, channel));
    bindPair (sidechainFeedSelector, ViewBinding::channelIndex (SC_FEED_1, channel));

    driveModeSelector.onChange = [this, &hub, index = ViewBinding::channelIndex (DRIVE_MODE_1, channel)]
    {
        const float value = driveModeSelector.getValue();
        ViewBinding::oneStepGesture (hub, this, index, value);
        setActive (driveKnob, value > 0.0f);
    };
}

void FullView::resized()
{
    row.layOut();

    // Below the first row. Derived positions, resolved: knee at 20, 30 under threshold; GR range
    // right of knee; its enable centred under it, 10 lower; width at mix's x + 70; the sidechain
    // selectors 35 into knee's and range's columns, 130 under width; drive in mix's column 30
    // under width, its ODD/EVEN pair 25 in and 10 under it; THD right of drive with its enable
    // centred under it. Meters, graph and logo are fixed.
    const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
        { &kneeKnob, { 20, 170, 140, 140 } },
        { &rangeKnob, { 160, 170, 140, 140 } },
        { &rangeEnableButton, { 210, 320, 40, 40 } },
        { &widthKnob, { 880, 170, 140, 140 } },
        { &sidechainTypeSelector, { 55, 440, 70, 40 } },
        { &sidechainFeedSelector, { 195, 440, 70, 40 } },
        { &driveKnob, { 810, 340, 140, 140 } },
        { &driveModeSelector, { 835, 490, 90, 40 } },
        { &thdKnob, { 950, 340, 140, 140 } },
        { &thdEnableButton, { 1000, 490, 40, 40 } },
        { &inputMeter, { 325, 175, 10, 250 } },
        { &outputMeter, { 340, 175, 10, 250 } },
        { &historyGraph, { 370, 175, 400, 250 } },
        { &grMeter, { 790, 175, 10, 250 } },
        { &logo, { 350, 435, 400, 105 } },
    };
    for (const auto& [child, bounds] : places)
        child->setBounds (bounds);
}

void FullView::paint (juce::Graphics& g)
{
    PanelPainting::paintPanel (g, getLocalBounds(), backgroundColour);
    row.paintCaptions (g);
    paintCaptions (g, captions);

    PanelPainting::paintTitle (g, { 425, 525, 275, 15 });

    // Scales beside the graph: level from +4 dB down in 4 dB steps, each text centred on its row;
    // gain reduction from 0, in steps of 1 while zoomed, else 2. The graph's repaints at a scale take
    // in the column of pixels it shares with them, fifty times a second, so they are kept as the
    // screen's pixels rather than drawn again as text each time. Their boxes fill the 20 px between a
    // meter and the graph, so they are written smaller than the title, leaving room beside "-28".
    const auto font = g.getCurrentFont().withHeight (graphScaleFontHeight);
    const auto drawScale = [&font] (juce::Graphics& kept, float x, int step, int first)
    {
        kept.setColour (juce::Colours::white);
        kept.setFont (font);
        for (int k = 0; k <= 8; ++k)
            kept.drawText (juce::String (first + step * k),
                           juce::Rectangle<float> (x, static_cast<float> (170 + 30 * k), 20.0f, 20.0f),
                           juce::Justification::centred,
                           true);
    };
    // A little wider than the texts' boxes, so no glyph is cut that the boxes would not cut.
    levelScaleTexts.draw (g, { 346, 168, 28, 264 }, [&] (juce::Graphics& kept) { drawScale (kept, 350.0f, -4, 4); });
    reductionScaleTexts[grZoom ? 1 : 0].draw (g,
                                              { 766, 168, 28, 264 },
                                              [&] (juce::Graphics& kept) { drawScale (kept, 770.0f, grZoom ? 1 : 2, 0); });
    paintCaptions (g, meterCaptions);
}

void FullView::paramValueChanged (int index, float value)
{
    if (index == CHANNEL)
    {
        // WIDTH acts only on the side signal, so only in M/S.
        setActive (widthKnob, value >= 1.0f && value < 2.0f);
        return;
    }
    if (index == ViewBinding::channelIndex (COMP_MODE_1, channel))
    {
        setCompMode (KnobFormatters::stepWithin (value, -1, 3));
        return;
    }
    if (row.showValue (index, value))
        return;

    for (const auto& k : viewKnobs)
        if (index == ViewBinding::channelIndex (k.index, channel))
        {
            showValue (this->*k.knob, value);
            return;
        }

    if (index == ViewBinding::channelIndex (RANGE_ENABLE_1, channel))
    {
        rangeEnableButton.setToggleState (ViewBinding::toggleShowing (value), juce::dontSendNotification);
        setActive (rangeKnob, value > 0.0f);
    }
    else if (index == ViewBinding::channelIndex (THD_ENABLE_1, channel))
    {
        thdEnableButton.setToggleState (ViewBinding::toggleShowing (value), juce::dontSendNotification);
        setActive (thdKnob, value > 0.0f);
    }
    else if (index == ViewBinding::channelIndex (DRIVE_MODE_1, channel))
        showDriveMode (value);
    else if (index == ViewBinding::channelIndex (SC_TYPE_1, channel))
        showPair (sidechainTypeSelector, value);
    else if (index == ViewBinding::channelIndex (SC_FEED_1, channel))
        showPair (sidechainFeedSelector, value);
}

void FullView::showDriveMode (float value)
{
    // Bit 0 is ODD, bit 1 EVEN.
    if (value >= 0.0f && value < 4.0f)
    {
        const int mode = static_cast<int> (value);
        driveModeSelector.buttons[0].setToggleState ((mode & 1) != 0, juce::dontSendNotification);
        driveModeSelector.buttons[1].setToggleState ((mode & 2) != 0, juce::dontSendNotification);
    }
    driveModeSelector.repaint();
    setActive (driveKnob, value > 0.0f);
}

void FullView::setCompMode (int mode)
{
    if (mode >= 0 && mode <= 2)
    {
        backgroundColour = PanelPainting::modeColour (mode, backgroundColour);
        row.applyModeSettings (mode);
        setActive (kneeKnob, mode == 0);
    }

    row.applyModeSkins (mode);
    for (const auto& k : viewKnobs)
        WidgetBinding::setCompMode (this->*k.knob, mode);
    WidgetBinding::setCompMode (rangeEnableButton, mode);
    WidgetBinding::setCompMode (thdEnableButton, mode);
    WidgetBinding::setCompMode (driveModeSelector, mode);
    WidgetBinding::setCompMode (sidechainTypeSelector, mode);
    WidgetBinding::setCompMode (sidechainFeedSelector, mode);
    repaint();
}

void FullView::setMetersShowing (bool showing)
{
    metersShowing = showing;
    if (showing)
        for (juce::Component* c : std::initializer_list<juce::Component*> { &inputMeter, &grMeter, &outputMeter, &historyGraph })
            c->repaint();
}

void FullView::nonAutomatableParamValueChanged (int index, juce::var value)
{
    const auto level = static_cast<float> (static_cast<double> (value));
    const auto store = [this, level] (MeterBase& meter, size_t entry)
    {
        if (metersShowing)
            meter.setLevel (entry, level);
        else
            meter.levels[entry].exchange (level);
    };

    switch (index)
    {
        case INPUT_PEAK_L:
            store (inputMeter, 0);
            historyGraph.inputHistory.push (levelRow (level));
            break;
        case INPUT_PEAK_R: store (inputMeter, 1); break;
        case OUTPUT_PEAK_L:
            store (outputMeter, 0);
            historyGraph.outputHistory.push (levelRow (level));
            break;
        case OUTPUT_PEAK_R: store (outputMeter, 1); break;
        case GR_L:
            store (grMeter, 0);
            historyGraph.grHistory.push (gainReductionRow (level));
            // Once per set of meter values: GR L comes last of the ones the graph draws.
            if (metersShowing)
                historyGraph.repaintTraces();
            break;
        case GR_R: store (grMeter, 1); break;
        case IS_CONNECTED:
            // The meters are already at rest; the graph keeps nothing of the unit that is gone.
            if (! static_cast<bool> (value))
            {
                historyGraph.restTraces();
                if (metersShowing)
                    historyGraph.repaintTraces();
            }
            break;
        case GR_ZOOM:
            grZoom = static_cast<bool> (value);
            if (historyGraph.grZoom != grZoom)
            {
                historyGraph.grZoom = grZoom;
                historyGraph.repaint();
            }
            if (grMeter.grZoom != grZoom)
            {
                grMeter.grZoom = grZoom;
                grMeter.repaint();
            }
            repaint();
            break;
        default: break;
    }
}
