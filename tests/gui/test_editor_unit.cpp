#include <gtest/gtest.h>

#include "plugin/editor/DeviceSelector.h"
#include "plugin/editor/FullView.h"
#include "plugin/editor/MenuBar.h"
#include "plugin/editor/PluginEditor.h"
#include "plugin/editor/SmallView.h"
#include "support/ComponentImages.h"
#include "support/ImageDifference.h"
#include "support/MessageLoop.h"
#include "support/RecordingWindow.h"
#include "support/UnitRig.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace ParamData;
using tarnel::test::differingPixels;
using tarnel::test::pumpFor;
using tarnel::test::pumpUntil;
using tarnel::test::render;
using tarnel::test::UnitRig;
using Control = juce::SimulatedUnit::Control;

namespace
{
// The unit's meter words are tenths of a dB (gain reduction in its own tenths), two's complement.
int tenths (double value)
{
    return static_cast<int> (std::lround (value * 10.0)) & 0xFFFF;
}

// Runs the connect tick until the instance drives the unit.
bool attach (UnitRig& rig, TarnelPluginInstance& instance, const juce::SimulatedUnit& unit)
{
    return pumpUntil (
        [&]
        {
            // A tick while the claimed unit is still being opened would only replace its bridge.
            const auto* entry = rig.entryFor (unit.getSerial());
            if (entry == nullptr || instance.hidBridge == nullptr || entry->owner != instance.hidBridge.get())
                instance.timerCallback();
            return rig.drives (instance, unit);
        });
}

// The unit plays a sample: the input peaks, output peak L and both gain reductions as given, its
// other meters at 0 dB. Returns once the editor shows the sample.
bool play (juce::SimulatedUnit& unit, TarnelAudioProcessorEditor& editor, double inputPeak, double gainReduction)
{
    std::array<int, juce::SimulatedUnit::numMeters> words {};
    words[0] = tenths (inputPeak);
    words[1] = tenths (inputPeak - 1.5);
    words[8] = tenths (inputPeak - 6.0);
    words[16] = tenths (gainReduction);
    words[17] = tenths (gainReduction);
    unit.setMeters (words);
    auto& view = editor.getFullView (0);
    return pumpUntil (
        [&]
        {
            return view.inputMeter.levels[0].load() == static_cast<float> (inputPeak) &&
                   view.grMeter.levels[0].load() == static_cast<float> (gainReduction);
        });
}

// The user clicks the button of the unit's row in the editor's device selector. The click is
// handled at once, so that nothing the HID thread posts meanwhile is delivered with it.
void clickRow (TarnelAudioProcessorEditor& editor, UnitRig& rig, TarnelPluginInstance& instance, int serial)
{
    auto& selector = editor.getMenuBar().getDeviceSelector();
    const auto& menu = selector.refill (rig.registry().getConnectionList(), instance.hidBridge.get());
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto* row = dynamic_cast<DeviceComponent*> (it.getItem().customComponent.get());
        if (row != nullptr && row->getSerial() == serial && row->getButton().isEnabled() && row->getButton().isVisible())
        {
            row->getButton().onClick();
            return;
        }
    }
    ADD_FAILURE() << "no row with a button for unit " << serial;
}

// The meters and the history graphs of both channels' views: what shows the unit's meters.
std::vector<juce::Component*> meterComponents (TarnelAudioProcessorEditor& editor)
{
    std::vector<juce::Component*> components;
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& full = editor.getFullView (channel);
        auto& small = editor.getSmallView (channel);
        for (juce::Component* c : std::initializer_list<juce::Component*> { &full.inputMeter,
                                                                            &full.grMeter,
                                                                            &full.outputMeter,
                                                                            &full.historyGraph,
                                                                            &small.inputMeter,
                                                                            &small.grMeter,
                                                                            &small.outputMeter })
            components.push_back (c);
    }
    return components;
}

std::vector<juce::Image> meterImages (TarnelAudioProcessorEditor& editor)
{
    std::vector<juce::Image> images;
    for (auto* c : meterComponents (editor))
        images.push_back (render (*c));
    return images;
}

// The smallest rectangle holding every pixel in which two images of one size differ.
juce::Rectangle<int> changedArea (const juce::Image& before, const juce::Image& after)
{
    juce::Rectangle<int> area;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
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

// However an insert lets its unit go, the unit's meters are not left lit: the 18 meter values
// read as on a new instance, and the open editor's meters and graphs draw, and are repainted to
// draw, as in an editor that never had a unit. A unit attached again plays on them as before.
TEST (EditorWithUnit, MetersAndGraphsShowNothingOfAUnitLetGo)
{
    enum class Loss
    {
        disconnectInSelector,
        unplugged,
        anotherUnitConnectedInSelector
    };
    const std::pair<Loss, const char*> cases[] = {
        { Loss::disconnectInSelector, "DISCONNECT in the device selector" },
        { Loss::unplugged, "unit unplugged" },
        { Loss::anotherUnitConnectedInSelector, "CONNECT on another unit's row" },
    };

    for (const auto& [loss, name] : cases)
    {
        SCOPED_TRACE (name);
        UnitRig rig;
        auto unit = rig.plug (258);
        auto other = rig.plug (259);
        auto& instance = rig.makeInstance (258);
        auto& neverAttached = rig.makeInstance (0, false);
        // Whole pixels, so a component's changed pixels map onto the window's as they are repainted.
        instance.setScaleFactorForAllEditors (1.0f);
        ASSERT_TRUE (pumpUntil ([&] { return rig.probed (2); }));
        ASSERT_TRUE (attach (rig, instance, *unit));

        std::unique_ptr<TarnelAudioProcessorEditor> editor (dynamic_cast<TarnelAudioProcessorEditor*> (instance.createEditor()));
        std::unique_ptr<TarnelAudioProcessorEditor> quietEditor (dynamic_cast<TarnelAudioProcessorEditor*> (neverAttached.createEditor()));
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (quietEditor, nullptr);
        tarnel::test::RecordingWindow window (*editor);
        const auto quiet = meterImages (*quietEditor);

        ASSERT_TRUE (play (*unit, *editor, -3.0, 12.0));
        ASSERT_TRUE (play (*unit, *editor, -5.0, 8.0));
        const auto playing = meterImages (*editor);
        window.getRecordingPeer().takeDirtyRegion();

        switch (loss)
        {
            case Loss::disconnectInSelector:
                clickRow (*editor, rig, instance, 258);
                pumpFor (100);
                break;
            case Loss::unplugged:
                unit->unplug();
                ASSERT_TRUE (pumpUntil ([&] { return ! rig.isConnected (instance); }));
                pumpFor (100);
                break;
            case Loss::anotherUnitConnectedInSelector:
                // Looked at before the other unit's first frame can arrive.
                clickRow (*editor, rig, instance, 259);
                break;
        }

        const auto& hub = instance.getParamsManager();
        const auto& newHub = neverAttached.getParamsManager();
        for (int index = INPUT_PEAK_L; index <= GR_R; ++index)
            EXPECT_EQ (static_cast<double> (hub.getNonAutomatableParamValue (index)),
                       static_cast<double> (newHub.getNonAutomatableParamValue (index)))
                << naParamName[index];

        const auto components = meterComponents (*editor);
        const auto left = meterImages (*editor);
        const auto dirty = window.getRecordingPeer().takeDirtyRegion();
        for (size_t i = 0; i < components.size(); ++i)
        {
            SCOPED_TRACE ("component " + std::to_string (i));
            EXPECT_EQ (differingPixels (left[i], quiet[i]), 0) << "draws as in an editor that never had a unit";
            ASSERT_GT (differingPixels (playing[i], quiet[i]), 0) << "lit while the unit played";
            if (components[i]->isShowing())
            {
                EXPECT_TRUE (dirty.containsRectangle (window.getLocalArea (components[i], changedArea (playing[i], left[i]))))
                    << "repainted where it changed";
            }
        }

        // Attached again, to the unit chosen last: the meters and graphs follow it.
        auto& next = loss == Loss::anotherUnitConnectedInSelector ? *other : *unit;
        if (loss == Loss::unplugged)
        {
            unit->plugIn();
            ASSERT_TRUE (pumpUntil ([&] { return rig.probed (2); }));
        }
        if (loss == Loss::disconnectInSelector)
        {
            ASSERT_TRUE (
                pumpUntil ([&] { return rig.entryFor (258) != nullptr && rig.entryFor (258)->status == TarnelHidManager::available; }));
            clickRow (*editor, rig, instance, 258);
        }
        ASSERT_TRUE (attach (rig, instance, next));
        ASSERT_TRUE (play (next, *editor, -4.0, 10.0));
        const auto again = meterImages (*editor);
        for (size_t i = 0; i < components.size(); ++i)
            EXPECT_GT (differingPixels (again[i], quiet[i]), 0) << "component " << i << " lit again";
    }
}
