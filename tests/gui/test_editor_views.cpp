/*
 * Exercises the plugin editor opened from a TarnelPluginInstance. Each channel's full, small and
 * sidechain views must read their own channel's parameters, and each view type is rendered to an
 * image written out to look at. Knob skin images must enter the image cache only for compressor
 * modes that a rendered view shows. Values go in through the params manager's applySystemValue or
 * setNonAutomatableParamValue, and pumpPending runs the message loop so the views have taken them
 * in before they are read or rendered.
 */
#include <gtest/gtest.h>

#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/FullView.h"
#include "plugin/editor/PluginEditor.h"
#include "plugin/editor/SidechainView.h"
#include "plugin/editor/SmallView.h"
#include "support/ComponentImages.h"
#include "support/MessageLoop.h"
#include "support/ViewImages.h"

#include <cmath>
#include <memory>

using namespace ParamData;
using tarnel::test::pumpPending;

namespace
{
std::unique_ptr<TarnelAudioProcessorEditor> openEditor (TarnelPluginInstance& instance)
{
    // Null when createEditor returns some other editor type; only the first test asserts against
    // that.
    return std::unique_ptr<TarnelAudioProcessorEditor> (dynamic_cast<TarnelAudioProcessorEditor*> (instance.createEditor()));
}

// What one main frame of a unit brings, for both channels' views.
void meterFrame (juce::KvParamsManager& hub, double input, double output, double gainReduction)
{
    // Both L and R of each meter get the one value; nullptr as the source means no view sent it.
    for (int index : { INPUT_PEAK_L, INPUT_PEAK_R })
        hub.setNonAutomatableParamValue (nullptr, index, input);
    for (int index : { OUTPUT_PEAK_L, OUTPUT_PEAK_R })
        hub.setNonAutomatableParamValue (nullptr, index, output);
    for (int index : { GR_L, GR_R })
        hub.setNonAutomatableParamValue (nullptr, index, gainReduction);
}
} // namespace

TEST (EditorViews, EachChannelsViewsShowItsOwnBlock)
{
    TarnelPluginInstance instance;
    auto editor = openEditor (instance);
    ASSERT_NE (editor, nullptr);
    auto& hub = instance.getTarnelParamsManager();
    hub.applySystemValue (CHANNEL, 2.0f); // DUAL: the channels are not linked
    hub.applySystemValue (THRESHOLD_2, -20.0f);
    hub.applySystemValue (SC_MF_GAIN_1, 30.0f);
    pumpPending();

    for (int channel : { 0, 1 })
    {
        auto& full = editor->getFullView (channel);
        auto& small = editor->getSmallView (channel);
        auto& sidechain = editor->getSidechainView (channel);
        EXPECT_EQ (full.channel, channel);
        EXPECT_EQ (sidechain.channel, channel);
        // Only channel 2's threshold and channel 1's sidechain gain were set, so the other two
        // views must keep the -5 and 125 the test expects as defaults; a view reading the wrong
        // block would show its twin's value instead.
        EXPECT_NEAR (full.row.thresholdKnob.slider.getValue(), channel == 0 ? -5.0 : -20.0, 1.0e-4);
        EXPECT_NEAR (small.row.thresholdKnob.slider.getValue(), channel == 0 ? -5.0 : -20.0, 1.0e-4);
        EXPECT_EQ (sidechain.gainKnob.slider.getValue(), channel == 0 ? 30.0 : 125.0);
    }
}

TEST (EditorViews, WindowImagesForALookByEye)
{
    TarnelPluginInstance instance;
    instance.scaleFactor = 1.0f;
    auto& hub = instance.getTarnelParamsManager();
    hub.applySystemValue (COMP_MODE_2, 1.0f);

    for (int viewType : { GuiEnums::basicControls,
                          GuiEnums::basicControlsWithSidechain,
                          GuiEnums::extendedControls,
                          GuiEnums::extendedControlsWithSidechain })
    {
        instance.viewType = viewType;
        auto editor = openEditor (instance);
        // 201 frames with t from 0 to 10 in steps of 0.05 fill the meters' history: input swings
        // between -16 and -4 dB, output between -16 and -8, gain reduction between 10 and 70.
        for (int i = 0; i < 201; ++i)
        {
            const double t = i / 20.0;
            meterFrame (hub, -10.0 + 6.0 * std::sin (t), -12.0 + 4.0 * std::sin (t), 40.0 + 30.0 * std::sin (t));
        }
        pumpPending();
        tarnel::test::writeViewImage (*editor, "window-view-type-" + juce::String (viewType));
    }
}

TEST (EditorViews, FirstWindowDecodesTheKnobsOfTheModesItShowsAndAModeShownLaterWhenItShows)
{
    const auto cached = [] (int mode) { return juce::ImageCache::getFromHashCode (Skins::knobCacheCode (mode, 0)).isValid(); };
    // Drops cached images nothing else holds, so knobs decoded before this test do not count as
    // cached here.
    juce::ImageCache::releaseUnusedImages();
    TarnelPluginInstance instance;
    auto& hub = instance.getTarnelParamsManager();
    hub.applySystemValue (CHANNEL, 2.0f); // DUAL: each channel keeps its own mode
    hub.applySystemValue (COMP_MODE_2, 1.0f);
    auto editor = openEditor (instance);
    pumpPending();
    tarnel::test::render (*editor);
    // Channel 2's views lie hidden behind channel 1's until it is selected.
    EXPECT_TRUE (cached (0));
    EXPECT_FALSE (cached (1));
    EXPECT_FALSE (cached (2));

    // Selecting the second channel (index 1) shows its mode-1 views, which must decode mode 1's
    // knob on the next render but still not mode 2's.
    hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, 1);
    pumpPending();
    tarnel::test::render (*editor);
    EXPECT_TRUE (cached (1));
    EXPECT_FALSE (cached (2));

    hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, 0);
    // Channel 1 switches to mode 2 while the editor is open; its threshold knob must then draw
    // exactly the reference skin's mode-2 frame for the slider's current position.
    hub.applySystemValue (COMP_MODE_1, 2.0f);
    pumpPending();
    auto& knob = editor->getFullView (0).row.thresholdKnob;
    const auto shown = tarnel::test::render (knob.slider);
    KnobSkin reference;
    loadKnobSkin (reference);
    // The reference is indexed by mode first, then by the frame the slider picks for its value.
    const auto& expected = reference[2][(size_t)knob.slider.getFrameIndex()];
    ASSERT_EQ (shown.getBounds(), expected.getBounds());
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            ASSERT_EQ (shown.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB()) << x << ", " << y;
}
