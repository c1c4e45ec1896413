#include <gtest/gtest.h>

#include "plugin/editor/FullView.h"
#include "plugin/editor/PluginEditor.h"
#include "plugin/editor/SmallView.h"
#include "support/MessageLoop.h"
#include "support/UnitRig.h"

#include <cmath>
#include <memory>

using namespace ParamData;
using tarnel::test::pumpUntil;
using tarnel::test::UnitRig;
using Control = juce::SimulatedUnit::Control;

namespace
{
// The unit's meter words are tenths of a dB (gain reduction in its own tenths), two's complement.
int tenths (double value)
{
    return static_cast<int> (std::lround (value * 10.0)) & 0xFFFF;
}
} // namespace

// What a user sees with a unit attached: both channels' views follow the unit's meters and its
// front panel.
TEST (EditorWithUnit, BothChannelsFollowTheUnitsMetersAndFrontPanel)
{
    UnitRig rig;
    auto unit = rig.plug (258);
    auto& instance = rig.makeInstance (258);
    ASSERT_TRUE (pumpUntil ([&] { return rig.probed (1); }));
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            if (! rig.drives (instance, *unit))
                instance.timerCallback();
            return rig.drives (instance, *unit);
        }));

    std::unique_ptr<TarnelAudioProcessorEditor> editor (dynamic_cast<TarnelAudioProcessorEditor*> (instance.createEditor()));
    ASSERT_NE (editor, nullptr);
    auto& full0 = editor->getFullView (0);
    auto& full1 = editor->getFullView (1);
    auto& small0 = editor->getSmallView (0);

    // Input peak L/R, their ph and RMS forms, output the same, then GR L/R.
    std::array<int, juce::SimulatedUnit::numMeters> words {};
    words[0] = tenths (-6.0);
    words[1] = tenths (-7.5);
    words[8] = tenths (-12.0);
    words[16] = tenths (20.0);
    unit->setMeters (words);
    ASSERT_TRUE (pumpUntil ([&] { return full1.grMeter.levels[0].load() == 20.0f; }));
    for (auto* view : { &full0, &full1 })
    {
        EXPECT_EQ (view->inputMeter.levels[0].load(), -6.0f);
        EXPECT_EQ (view->inputMeter.levels[1].load(), -7.5f);
        EXPECT_EQ (view->outputMeter.levels[0].load(), -12.0f);
        EXPECT_EQ (view->historyGraph.inputHistory.copyOldestFirst().back(), 80.0f);
    }
    EXPECT_EQ (small0.inputMeter.levels[0].load(), -6.0f);

    unit->turnControl (1, Control::mix, 60);
    unit->turnControl (2, Control::mix, 35);
    ASSERT_TRUE (pumpUntil ([&] { return full1.row.mixKnob.slider.getValue() == 35.0; }));
    ASSERT_TRUE (pumpUntil ([&] { return full0.row.mixKnob.slider.getValue() == 60.0; }));
    EXPECT_EQ (small0.row.mixKnob.slider.getValue(), 60.0);
}
