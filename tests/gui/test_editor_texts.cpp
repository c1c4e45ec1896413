#include "plugin/controls/Knob.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace juce;
using namespace ParamData;

namespace
{
// Every text of every panel, in each compressor mode and channel mode, at each size the menu offers:
// whole (neither squeezed nor cut short), inside the area it is drawn in (a pixel from its edges
// where the editor is large enough), and clear of whatever is drawn after it, such as a knob over
// its scale or a meter beside the graph's scale, by one and a half units of the panel to the
// nearest pixel.
struct TextScene
{
    int viewType;
    int mode;
    int channelMode;
    int scalePercent;
    bool valuesShown; // every knob's label as under the mouse, at the end of its range with the longer text
};

template <typename Visit> void forEachKnob (Component& parent, Visit&& visit)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* knob = dynamic_cast<Knob*> (child))
            visit (*knob);
        else
            forEachKnob (*child, visit);
    }
}

void showLongestValue (Knob& knob)
{
    String longest;
    for (const auto value : { knob.slider.getMinimum(), knob.slider.getMaximum() })
    {
        knob.slider.setValue (value, dontSendNotification);
        const auto text = knob.getSliderValueText();
        if (knob.label.getFont().getStringWidthFloat (text) > knob.label.getFont().getStringWidthFloat (longest))
            longest = text;
    }
    knob.label.setText (longest, dontSendNotification);
}

class EditorTexts : public ::testing::TestWithParam<TextScene>
{
};

TEST_P (EditorTexts, AreWholeAndClearOfTheirNeighbours)
{
    const auto scene = GetParam();
    TarnelPluginInstance instance;
    instance.scaleFactor = static_cast<float> (scene.scalePercent) / 100.0f;
    instance.viewType = scene.viewType;
    auto& hub = instance.getTarnelParamsManager();
    hub.applySystemValue (COMP_MODE_1, static_cast<float> (scene.mode));
    hub.applySystemValue (COMP_MODE_2, static_cast<float> (scene.mode));
    hub.applySystemValue (CHANNEL, static_cast<float> (scene.channelMode));
    hub.setNonAutomatableParamValue (nullptr, SNAPSHOT_VISIBLE, true);
    std::unique_ptr<AudioProcessorEditor> editor (instance.createEditor());
    if (scene.valuesShown)
        forEachKnob (*editor, showLongestValue);

    const auto scale = static_cast<float> (scene.scalePercent) / 100.0f;
    const auto lines = tarnel::test::TextRecorder::linesOf (*editor, 1.0f, roundToInt (1.5f * scale), 24);
    EXPECT_GT (lines.size(), 100u);
    const auto faults = tarnel::test::TextRecorder::faultsOf (lines, scale < 0.75f ? 0 : 1);

    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
}

// The small and the full view, each with the sidechain view under it.
std::vector<TextScene> textScenes()
{
    std::vector<TextScene> scenes;
    for (int viewType : { 2, 4 })
        for (int mode = 0; mode < 3; ++mode)
            for (int channelMode = 0; channelMode < 3; ++channelMode)
                for (int scalePercent : { 50, 75, 100 })
                    for (bool valuesShown : { false, true })
                        scenes.push_back ({ viewType, mode, channelMode, scalePercent, valuesShown });
    return scenes;
}

INSTANTIATE_TEST_SUITE_P (ViewsModesAndScales,
                          EditorTexts,
                          ::testing::ValuesIn (textScenes()),
                          [] (const ::testing::TestParamInfo<TextScene>& p)
                          {
                              return "view" + std::to_string (p.param.viewType) + "_mode" + std::to_string (p.param.mode) + "_channels" +
                                     std::to_string (p.param.channelMode) + "_scale" + std::to_string (p.param.scalePercent) +
                                     (p.param.valuesShown ? "_values" : "");
                          });

} // namespace
