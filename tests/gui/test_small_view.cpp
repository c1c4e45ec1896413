/*
 * Checks the per-channel SmallView against a TarnelParamsManager hub whose notifications a
 * HubRecorder captures from the fixture's construction on. Each test sets hub values first, or
 * builds the view first and then changes values, and checks widget state, rendered pixels, or that
 * the view sent nothing back to the hub. The last test only writes an image for inspection and
 * asserts nothing.
 */
#include <gtest/gtest.h>

#include "plugin/core/ParamsManager.h"
#include "plugin/editor/SmallView.h"
#include "support/ComponentImages.h"
#include "support/HubRecorder.h"
#include "support/MessageLoop.h"
#include "support/ViewImages.h"

using namespace ParamData;
using tarnel::test::HubRecorder;
using tarnel::test::pumpPending;
using tarnel::test::render;

namespace
{
struct SmallViewTest : ::testing::Test
{
    // The recorder listens to every parameter from the start, so any write a view makes while it
    // is built or updated shows up in events.
    SmallViewTest() { recorder.listenToAll(); }

    TarnelParamsManager hub { nullptr };
    HubRecorder recorder { hub };
};
} // namespace

TEST_F (SmallViewTest, ModesRecolourAndNeverWriteAutoRelease)
{
    struct Case
    {
        int mode;
        juce::uint32 colour;
        float attackEnd;
        bool timesActive, manualVisible;
    };
    // One row per COMP_MODE_2 value (0, 1, 2), giving the expected background ARGB, attack knob
    // maximum, release knob activity and whether the first ratio button is visible; the
    // auto-release toggle must stay on in every mode, even mode 2 where it is inactive.
    const Case cases[] = { { 0, 0xff353535, 250.0f, true, true },
                           { 1, 0xff404040, 60.0f, true, false },
                           { 2, 0xff464646, 250.0f, false, false } };
    for (const auto& c : cases)
    {
        hub.applySystemValue (COMP_MODE_2, static_cast<float> (c.mode));
        // The mode is set before clearing, so only what the view itself sends while it is built
        // and its pending work runs can fail the empty check.
        recorder.clear();
        SmallView view (hub, 1);
        // Pending work runs before the check, so a write the view posts while building still
        // reaches the recorder.
        pumpPending();
        EXPECT_TRUE (recorder.events.empty()) << c.mode;
        EXPECT_EQ (view.backgroundColour.getARGB(), c.colour);
        EXPECT_FLOAT_EQ (static_cast<float> (view.row.attackKnob.slider.getMaximum()), c.attackEnd);
        EXPECT_EQ (view.row.releaseKnob.active, c.timesActive);
        EXPECT_EQ (view.row.ratioSelector.buttons[0].isVisible(), c.manualVisible);
        EXPECT_EQ (view.row.autoReleaseButton.active, c.mode != 2);
        EXPECT_TRUE (view.row.autoReleaseButton.getToggleState());
    }
}

TEST_F (SmallViewTest, ShowsOnlyItsOwnChannelAndBothViewsShareTheMeters)
{
    // Both views share one hub: the _2 parameters reach only the channel-1 view, which leaves the
    // left mix at its default of 100, while GR_R reaches both meters.
    SmallView left (hub, 0), right (hub, 1);
    hub.applySystemValue (MIX_2, 40.0f);
    hub.applySystemValue (RATIO_STEP_1, 1.0f);
    hub.setNonAutomatableParamValue (nullptr, GR_R, 30.0);

    EXPECT_EQ (left.row.mixKnob.slider.getValue(), 100.0);
    EXPECT_EQ (right.row.mixKnob.slider.getValue(), 40.0);
    EXPECT_TRUE (left.row.ratioSelector.buttons[3].getToggleState());
    EXPECT_TRUE (right.row.ratioSelector.buttons[2].getToggleState());
    EXPECT_EQ (left.grMeter.levels[1].load(), 30.0f);
    EXPECT_EQ (right.grMeter.levels[1].load(), 30.0f);
}

TEST_F (SmallViewTest, MetersAndScalesAreDrawnWhereTheTextsSay)
{
    SmallView view (hub, 0);
    // Kept as the reference image for the zoom comparison below.
    const auto unzoomed = render (view);

    // 0 dB ends 490 px into the meter, under the scale text "0".
    hub.setNonAutomatableParamValue (nullptr, INPUT_PEAK_L, 0.0);
    auto image = render (view);
    // A pixel counts as lit above brightness 0.4.
    const auto lit = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.4f; };
    // The meter starts at x 30; its L bar is sampled 4 px below y 175 and the R bar 14 px below.
    EXPECT_TRUE (lit (30 + 480, 175 + 4));
    EXPECT_FALSE (lit (30 + 495, 175 + 4));
    EXPECT_FALSE (lit (30 + 480, 175 + 14)) << "R has no value yet";

    hub.setNonAutomatableParamValue (nullptr, GR_ZOOM, true);
    EXPECT_TRUE (view.grMeter.grZoom);
    image = render (view);
    const auto differs = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (unzoomed.getPixelAt (x, y) != image.getPixelAt (x, y))
                    return true;
        return false;
    };
    // Each area is a label strip: the leftmost grade label must change with zoom, the rightmost
    // must not, and the level scale row at y 160 must not change anywhere.
    EXPECT_TRUE (differs ({ 20, 239, 20, 15 })) << "16 becomes 8";
    EXPECT_FALSE (differs ({ 580, 239, 20, 15 })) << "0 stays";
    EXPECT_FALSE (differs ({ 20, 160, 580, 15 })) << "the level scale stays";
}

TEST_F (SmallViewTest, ImagesForALookByEye)
{
    SmallView view (hub, 0);
    // Distinct values for each meter bar make each bar recognisable in the written image.
    hub.setNonAutomatableParamValue (nullptr, INPUT_PEAK_L, -3.0);
    hub.setNonAutomatableParamValue (nullptr, INPUT_PEAK_R, -5.0);
    hub.setNonAutomatableParamValue (nullptr, OUTPUT_PEAK_L, -8.0);
    hub.setNonAutomatableParamValue (nullptr, OUTPUT_PEAK_R, -9.0);
    hub.setNonAutomatableParamValue (nullptr, GR_L, 40.0);
    hub.setNonAutomatableParamValue (nullptr, GR_R, 30.0);
    tarnel::test::writeViewImage (view, "small-view");
}
