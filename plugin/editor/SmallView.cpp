#include "plugin/editor/SmallView.h"

#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/KnobFormatters.h"
#include "plugin/editor/PanelPainting.h"
#include "plugin/editor/ViewCaptions.h"

using namespace ParamData;

namespace
{
// Compressor mode first: it decides the ranges and enables of the values after it.
const int shownParams[] = { COMP_MODE_1, THRESHOLD_1, RATIO_STEP_1, RATIO_FLOAT_1, ATTACK_1, RELEASE_1, AUTO_REL_1, MIX_1, OUTPUT_1 };

const int meterValues[] = { INPUT_PEAK_L, INPUT_PEAK_R, OUTPUT_PEAK_L, OUTPUT_PEAK_R, GR_L, GR_R };

// Right of the meters, 8 px from their end.
const ViewCaption meterCaptions[] = {
    { "IN", { 598.0f, 175.0f, 40.0f, 18.0f }, juce::Justification::centredLeft },
    { "GR", { 598.0f, 221.0f, 40.0f, 18.0f }, juce::Justification::centredLeft },
    { "OUT", { 598.0f, 198.0f, 40.0f, 18.0f }, juce::Justification::centredLeft },
};
} // namespace

SmallView::SmallView (TarnelParamsManager& hub, int channelToUse)
    : channel (channelToUse),
      row (hub, *this, channelToUse),
      subscriptions (hub)
{
    logo.fillColour = juce::Colours::white;

    // Fills every pixel, so the other channel's view lying behind it is not painted at all.
    setOpaque (true);
    addAndMakeVisible (logo);
    row.addTo (*this);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (grMeter);
    addAndMakeVisible (outputMeter);

    for (int index : shownParams)
        subscriptions.add (*this, ViewBinding::channelIndex (index, channel), juce::KvParamsManager::notifyOnSubscribe);
    for (int index : meterValues)
        subscriptions.addNonAutomatable (*this, index, juce::KvParamsManager::subscribeSilently);
    subscriptions.addNonAutomatable (*this, GR_ZOOM, juce::KvParamsManager::notifyOnSubscribe);

    setSize (1100, 265);
}

SmallView::~SmallView() = default;

void SmallView::resized()
{
    row.layOut();
    inputMeter.setBounds (30, 175, 560, 18);
    outputMeter.setBounds (30, 198, 560, 18);
    grMeter.setBounds (30, 221, 560, 18);
    logo.setBounds (650, 150, 400, 105);
}

void SmallView::paint (juce::Graphics& g)
{
    PanelPainting::paintPanel (g, getLocalBounds(), backgroundColour);
    row.paintCaptions (g);
    paintCaptions (g, meterCaptions);

    // The title sits under the logo, as in the full view; at the top right it would run into the
    // mix knob's scale.
    PanelPainting::paintTitle (g, { 712, 240, 275, 15 });

    // Above the meters the level from -28 dB in 4 dB steps, each text centred where a bar of that
    // level ends (17.5 px per dB); under them the gain reduction, 0 at the right edge where its
    // bars start, in steps of 1 while zoomed, else 2. Their boxes meet the meters' edges, so each text
    // stands at the edge of its box away from the meters and its digits keep clear of them.
    for (int k = 0; k <= 8; ++k)
    {
        const float x = static_cast<float> (20 + 70 * k);
        g.drawText (juce::String (-28 + 4 * k), juce::Rectangle<float> (x, 160.0f, 20.0f, 15.0f), juce::Justification::centredTop, true);
        g.drawText (juce::String (grZoom ? 8 - k : 16 - 2 * k),
                    juce::Rectangle<float> (x, 239.0f, 20.0f, 15.0f),
                    juce::Justification::centredBottom,
                    true);
    }
}

void SmallView::paramValueChanged (int index, float value)
{
    if (index == ViewBinding::channelIndex (COMP_MODE_1, channel))
        setCompMode (KnobFormatters::stepWithin (value, -1, 3));
    else
        row.showValue (index, value);
}

void SmallView::setCompMode (int mode)
{
    if (mode >= 0 && mode <= 2)
    {
        backgroundColour = PanelPainting::modeColour (mode, backgroundColour);
        row.applyModeSettings (mode);
    }
    row.applyModeSkins (mode);
    repaint();
}

void SmallView::setMetersShowing (bool showing)
{
    metersShowing = showing;
    if (showing)
        for (juce::Component* c : std::initializer_list<juce::Component*> { &inputMeter, &grMeter, &outputMeter })
            c->repaint();
}

void SmallView::nonAutomatableParamValueChanged (int index, juce::var value)
{
    const auto store = [this, level = static_cast<float> (static_cast<double> (value))] (MeterBase& meter, size_t entry)
    {
        if (metersShowing)
            meter.setLevel (entry, level);
        else
            meter.levels[entry].exchange (level);
    };

    switch (index)
    {
        case INPUT_PEAK_L: store (inputMeter, 0); break;
        case INPUT_PEAK_R: store (inputMeter, 1); break;
        case OUTPUT_PEAK_L: store (outputMeter, 0); break;
        case OUTPUT_PEAK_R: store (outputMeter, 1); break;
        case GR_L: store (grMeter, 0); break;
        case GR_R: store (grMeter, 1); break;
        case GR_ZOOM:
            grZoom = static_cast<bool> (value);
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
