/*
 * Checks CompSettingsBar against the params manager (hub) of a real plugin instance. The cases
 * cover whether the bar shows the hub's values when opened and follows later hub changes, and
 * whether clicks write back as single gestures. They also check which controls show per channel
 * mode, the background colour per compressor mode, and the layout. Hub values are set before
 * open() creates the bar. A HubRecorder attached after opening sees only what the clicks write.
 * click pumps pending messages so queued updates land before each check.
 */
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/CompSettingsBar.h"
#include "support/HubRecorder.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>

using namespace juce;
using namespace ParamData;
using tarnel::test::HubRecorder;
using Heard = HubRecorder::Kind;

namespace
{
// Expected bar backgrounds: rqColour for compressor mode 1, wnColour for mode 2, and kvColour for
// the first channel's mode when it has not been set.
const Colour kvColour { 0xFF353535 };
const Colour rqColour { 0xFF404040 };
const Colour wnColour { 0xFF464646 };

StringArray optionTexts (const SettingsSelector& selector)
{
    StringArray texts;
    for (auto* button : selector.buttons)
        texts.add (button->text);
    return texts;
}

// The latched option, -1 for none.
int latched (const SettingsSelector& selector)
{
    // Scans from the last button down, so it returns the highest latched index, or -1 when none is
    // latched.
    for (int i = selector.buttons.size(); --i >= 0;)
        if (selector.buttons[i]->getToggleState())
            return i;
    return -1;
}

void click (Button& button)
{
    button.triggerClick();
    // The pump runs work the click queued, so checks afterwards see its effects.
    tarnel::test::pumpPending();
}

void clickOption (SettingsSelector& selector, int option)
{
    click (*selector.buttons[option]);
}

struct BarRig
{
    // Declared before hub, which is initialised from it; members initialise in declaration order.
    TarnelPluginInstance instance;
    TarnelParamsManager& hub = instance.getTarnelParamsManager();
    std::unique_ptr<CompSettingsBar> bar;

    // The bar reads the hub when constructed, so every hub setup in the tests comes before open().
    void open() { bar = std::make_unique<CompSettingsBar> (hub); }
    // The channel whose power, HPF and MODE controls are shown, -1 when that is unclear.
    int shownChannel() const
    {
        const bool first =
            bar->getPowerButton (0).isVisible() && bar->getHpfSelector (0).isVisible() && bar->getModeSelector (0).isVisible();
        const bool second =
            bar->getPowerButton (1).isVisible() && bar->getHpfSelector (1).isVisible() && bar->getModeSelector (1).isVisible();
        // A channel counts as shown only when all three of its controls are visible; both or
        // neither shown gives -1.
        return first == second ? -1 : (first ? 0 : 1);
    }
};
} // namespace

TEST (SettingsBar, ShowsTheHubsValuesWhenOpened)
{
    struct Case
    {
        const char* name;
        int channelMode;
        int selected;
        int mode1;
        int mode2;
        int shownChannel;
        bool channelControlsShown; // FOCUS and CHANNEL
        bool linkShown;
        StringArray channelTexts;
        int latchedChannel;
        Colour background;
    };
    // Channel mode 0 is STEREO, labelled 1 and 2; mode 1 is M/S, labelled MID and SIDE; mode 2 is
    // DUAL, labelled LEFT and RIGHT. The link button shows only in DUAL, and FOCUS and CHANNEL are
    // hidden in STEREO. The background follows the shown channel's mode.
    const Case cases[] = {
        { "dual, second channel", 2, 1, 0, 2, 1, true, true, { "LEFT", "RIGHT" }, 1, wnColour },
        { "dual, first channel", 2, 0, 1, 2, 0, true, true, { "LEFT", "RIGHT" }, 0, rqColour },
        { "mid/side, side", 1, 1, 0, 1, 1, true, false, { "MID", "SIDE" }, 1, rqColour },
        { "stereo", 0, 0, 2, 0, 0, false, false, { "1", "2" }, 0, wnColour },
        // A selected channel that arrives in stereo is shown, though it cannot be chosen there.
        { "stereo, second channel selected", 0, 1, 2, 1, 1, false, false, { "1", "2" }, 1, rqColour },
    };

    for (const auto& c : cases)
    {
        BarRig rig;
        rig.hub.applySystemValue (CHANNEL, static_cast<float> (c.channelMode));
        rig.hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, c.selected);
        rig.hub.applySystemValue (COMP_MODE_1, static_cast<float> (c.mode1));
        rig.hub.applySystemValue (COMP_MODE_2, static_cast<float> (c.mode2));
        // The channel 1 HPF, channel 2 engage, link and focus values are the same in every row and
        // are checked after the table's own fields.
        rig.hub.applySystemValue (HPF_FREQ_1, 3.0f);
        rig.hub.applySystemValue (ENGAGE_2, 0.0f);
        rig.hub.setNonAutomatableParamValue (nullptr, LINKED_ENGAGE, true);
        rig.hub.setNonAutomatableParamValue (nullptr, CHANNEL_FOCUS, true);
        rig.open();
        auto& bar = *rig.bar;

        EXPECT_EQ (rig.shownChannel(), c.shownChannel) << c.name;
        EXPECT_EQ (bar.getFocusSelector().isVisible(), c.channelControlsShown) << c.name;
        EXPECT_EQ (bar.getChannelSelector().isVisible(), c.channelControlsShown) << c.name;
        EXPECT_EQ (bar.getLinkButton().isVisible(), c.linkShown) << c.name;
        EXPECT_EQ (optionTexts (bar.getChannelSelector()), c.channelTexts) << c.name;
        EXPECT_EQ (latched (bar.getChannelSelector()), c.latchedChannel) << c.name;
        EXPECT_EQ (bar.getBackgroundColour(), c.background) << c.name;
        EXPECT_EQ (latched (bar.getChannelModeSelector()), c.channelMode) << c.name;
        EXPECT_EQ (latched (bar.getModeSelector (0)), c.mode1) << c.name;
        EXPECT_EQ (latched (bar.getModeSelector (1)), c.mode2) << c.name;
        EXPECT_EQ (latched (bar.getHpfSelector (0)), 3) << c.name;
        EXPECT_TRUE (bar.getPowerButton (0).getToggleState()) << c.name;
        EXPECT_FALSE (bar.getPowerButton (1).getToggleState()) << c.name;
        EXPECT_TRUE (bar.getLinkButton().getToggleState()) << c.name;
        EXPECT_TRUE (bar.getFocusSelector().buttons[0]->getToggleState()) << c.name;
    }
}

TEST (SettingsBar, FollowsChangesFromElsewhere)
{
    BarRig rig;
    rig.hub.applySystemValue (CHANNEL, 1.0f);
    rig.hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, 1);
    rig.open();
    auto& bar = *rig.bar;
    ASSERT_EQ (optionTexts (bar.getChannelSelector()), StringArray ({ "MID", "SIDE" }));

    // M/S to DUAL keeps the latched channel: SIDE becomes RIGHT.
    rig.hub.applySystemValue (CHANNEL, 2.0f);
    EXPECT_EQ (optionTexts (bar.getChannelSelector()), StringArray ({ "LEFT", "RIGHT" }));
    EXPECT_EQ (latched (bar.getChannelSelector()), 1);
    EXPECT_TRUE (bar.getLinkButton().isVisible());

    // STEREO hides FOCUS, CHANNEL and the link strip and shows the first channel.
    rig.hub.applySystemValue (CHANNEL, 0.0f);
    EXPECT_FALSE (bar.getFocusSelector().isVisible());
    EXPECT_FALSE (bar.getChannelSelector().isVisible());
    EXPECT_FALSE (bar.getLinkButton().isVisible());
    EXPECT_EQ (rig.shownChannel(), 0);
    // Hiding the channel selector leaves it showing the last texts it had.
    EXPECT_EQ (optionTexts (bar.getChannelSelector()), StringArray ({ "LEFT", "RIGHT" })) << "the hidden selector keeps its texts";

    // A compressor mode change of the channel not shown recolours the bar; choosing a channel
    // brings the shown channel's colour back.
    rig.hub.applySystemValue (COMP_MODE_2, 2.0f);
    EXPECT_EQ (bar.getBackgroundColour(), wnColour);
    rig.hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, 0);
    // Selecting channel 0 brings back its colour, that of its mode never set in this test.
    EXPECT_EQ (bar.getBackgroundColour(), kvColour);

    rig.hub.applySystemValue (ENGAGE_1, 0.0f);
    EXPECT_FALSE (bar.getPowerButton (0).getToggleState());
    rig.hub.applySystemValue (HPF_FREQ_2, 4.0f);
    EXPECT_EQ (latched (bar.getHpfSelector (1)), 4);
    rig.hub.setNonAutomatableParamValue (nullptr, CHANNEL_FOCUS, true);
    EXPECT_TRUE (bar.getFocusSelector().buttons[0]->getToggleState());
    rig.hub.setNonAutomatableParamValue (nullptr, CHANNEL_FOCUS, false);
    EXPECT_FALSE (bar.getFocusSelector().buttons[0]->getToggleState());
}

// Every click of a selector reaches the model as one gesture with one value: the final
// position, never a passing "nothing selected".
TEST (SettingsBar, SelectorClickIsOneWriteOfTheChosenOption)
{
    struct Case
    {
        const char* name;
        int channelMode; // set before the click; the channels are not linked in M/S and DUAL
        SettingsSelector& (*selector) (CompSettingsBar&);
        int option;
        int index;
    };
    const Case cases[] = {
        { "CHANNEL MODE, M/S to DUAL", 1, [] (CompSettingsBar& b) -> SettingsSelector& { return b.getChannelModeSelector(); }, 2, CHANNEL },
        { "CHANNEL MODE, DUAL to M/S", 2, [] (CompSettingsBar& b) -> SettingsSelector& { return b.getChannelModeSelector(); }, 1, CHANNEL },
        { "HPF, OFF to 25Hz", 1, [] (CompSettingsBar& b) -> SettingsSelector& { return b.getHpfSelector (0); }, 3, HPF_FREQ_1 },
        { "HPF of channel 2", 2, [] (CompSettingsBar& b) -> SettingsSelector& { return b.getHpfSelector (1); }, 2, HPF_FREQ_2 },
        { "MODE, KV to WN", 1, [] (CompSettingsBar& b) -> SettingsSelector& { return b.getModeSelector (0); }, 2, COMP_MODE_1 },
        { "MODE of channel 2", 2, [] (CompSettingsBar& b) -> SettingsSelector& { return b.getModeSelector (1); }, 1, COMP_MODE_2 },
    };

    for (const auto& c : cases)
    {
        BarRig rig;
        rig.hub.applySystemValue (CHANNEL, static_cast<float> (c.channelMode));
        // The selected channel is the one the clicked control belongs to, so that control is the
        // visible one.
        rig.hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, c.index == HPF_FREQ_1 || c.index == COMP_MODE_1 ? 0 : 1);
        // Different settings on the two channels: a pass through STEREO would copy one over the other.
        rig.hub.applySystemValue (THRESHOLD_1, -20.0f);
        rig.hub.applySystemValue (THRESHOLD_2, -10.0f);
        // Lets the setup's queued updates settle before the bar opens and the recorder starts.
        tarnel::test::pumpPending();
        rig.open();

        HubRecorder recorder (rig.hub);
        recorder.listenToAll();
        clickOption (c.selector (*rig.bar), c.option);
        tarnel::test::pumpPending();

        // Across every parameter exactly one value and one begin are heard. For the clicked one
        // the events are begin, the option index and end, in that order. THRESHOLD_2 keeping -10
        // shows no STEREO pass copied channel 1's settings over channel 2.
        ASSERT_EQ (recorder.count (Heard::value), 1) << c.name;
        const auto& value = recorder.eventsFor (c.index);
        ASSERT_EQ (value.size(), 3u) << c.name;
        EXPECT_EQ (value[0].kind, Heard::begin) << c.name;
        EXPECT_EQ (value[1].value, c.option) << c.name;
        EXPECT_EQ (value[2].kind, Heard::end) << c.name;
        EXPECT_EQ (recorder.count (Heard::begin), 1) << c.name;
        EXPECT_EQ (rig.hub.getParamValue (c.index), static_cast<float> (c.option)) << c.name;
        EXPECT_EQ (rig.hub.getParamValue (THRESHOLD_2), -10.0f) << c.name;
    }
}

TEST (SettingsBar, ChannelModeClickAppliesTheBarsOwnReaction)
{
    BarRig rig;
    rig.hub.applySystemValue (CHANNEL, 1.0f);
    rig.hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, 1);
    rig.open();
    auto& bar = *rig.bar;

    // Clicking DUAL from M/S relabels the channel selector while keeping SIDE latched as RIGHT,
    // shows the link, and keeps channel 1 shown.
    clickOption (bar.getChannelModeSelector(), 2);
    EXPECT_EQ (optionTexts (bar.getChannelSelector()), StringArray ({ "LEFT", "RIGHT" }));
    EXPECT_EQ (latched (bar.getChannelSelector()), 1);
    EXPECT_TRUE (bar.getLinkButton().isVisible());
    EXPECT_EQ (rig.shownChannel(), 1);

    clickOption (bar.getChannelModeSelector(), 0);
    EXPECT_FALSE (bar.getLinkButton().isVisible());
    EXPECT_FALSE (bar.getFocusSelector().isVisible());
    EXPECT_EQ (rig.shownChannel(), 0);
}

TEST (SettingsBar, ChannelAndFocusAndLinkClicksSetTheirValues)
{
    BarRig rig;
    rig.hub.applySystemValue (CHANNEL, 2.0f);
    rig.hub.applySystemValue (COMP_MODE_2, 1.0f);
    rig.open();
    auto& bar = *rig.bar;
    // Listens only to the non-automatable values the clicks below should write.
    HubRecorder recorder (rig.hub);
    recorder.listenToNa (CHANNEL_SELECTED);
    recorder.listenToNa (CHANNEL_FOCUS);
    recorder.listenToNa (LINKED_ENGAGE);

    clickOption (bar.getChannelSelector(), 1);
    EXPECT_EQ (static_cast<int> (rig.hub.getNonAutomatableParamValue (CHANNEL_SELECTED)), 1);
    EXPECT_EQ (rig.shownChannel(), 1);
    // Channel 2's mode is 1, so choosing it gives rqColour.
    EXPECT_EQ (bar.getBackgroundColour(), rqColour);

    click (*bar.getFocusSelector().buttons[0]);
    EXPECT_TRUE (static_cast<bool> (rig.hub.getNonAutomatableParamValue (CHANNEL_FOCUS)));
    click (*bar.getFocusSelector().buttons[0]);
    EXPECT_FALSE (static_cast<bool> (rig.hub.getNonAutomatableParamValue (CHANNEL_FOCUS)));

    click (bar.getLinkButton());
    EXPECT_TRUE (static_cast<bool> (rig.hub.getNonAutomatableParamValue (LINKED_ENGAGE)));

    // One channel choice, two focus toggles and one link click each produce exactly one value
    // event.
    EXPECT_EQ (recorder.count (Heard::naValue, CHANNEL_SELECTED), 1);
    EXPECT_EQ (recorder.count (Heard::naValue, CHANNEL_FOCUS), 2);
    EXPECT_EQ (recorder.count (Heard::naValue, LINKED_ENGAGE), 1);
}

TEST (SettingsBar, PowerButtonWritesOneForEngaged)
{
    BarRig rig;
    rig.hub.applySystemValue (ENGAGE_1, 0.0f);
    rig.open();
    HubRecorder recorder (rig.hub);
    recorder.listenTo (ENGAGE_1);

    click (rig.bar->getPowerButton (0));
    click (rig.bar->getPowerButton (0));

    const auto events = recorder.eventsFor (ENGAGE_1);
    // Two clicks give two begin, value, end triples. Index 1 is the first value, 1 for engaged,
    // and index 4 the second value, 0.
    ASSERT_EQ (events.size(), 6u);
    EXPECT_EQ (events[1].kind, Heard::value);
    EXPECT_EQ (events[1].value, 1.0);
    EXPECT_EQ (events[4].value, 0.0);
    // A non-null source marks the write as coming from the bar.
    EXPECT_NE (events[1].source, nullptr) << "written by the bar";
}

TEST (SettingsBar, PaintsTheModeColourInsideABlackOutline)
{
    BarRig rig;
    rig.hub.applySystemValue (COMP_MODE_1, 2.0f);
    rig.open();
    // The corners (0, 0) and (1099, 69) are black, so the outline runs around a 1100 x 70 bar, and
    // the inside shows the mode 2 colour.
    const auto image = rig.bar->createComponentSnapshot (rig.bar->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (0, 0), Colours::black);
    EXPECT_EQ (image.getPixelAt (1099, 69), Colours::black);
    EXPECT_EQ (image.getPixelAt (5, 35), wnColour);
}

TEST (SettingsBar, ChildrenLaidOutLeftToRight)
{
    BarRig rig;
    rig.open();
    auto& bar = *rig.bar;
    // Columns are separated by 34 px gaps. The power button ends at 86 and mode starts at 120;
    // mode ends at 275 and HPF starts at 309; HPF ends at 565 and focus starts at 599. Focus ends
    // at 681 and channel starts at 715; channel ends at 819 and channel mode starts at 853. The
    // link strip sits under the power button.
    EXPECT_EQ (bar.getPowerButton (1).getBounds(), Rectangle<int> (31, 5, 55, 55));
    EXPECT_EQ (bar.getLinkButton().getBounds(), Rectangle<int> (31, 58, 55, 10));
    EXPECT_EQ (bar.getModeSelector (1).getBounds(), Rectangle<int> (120, 10, 155, 50));
    EXPECT_EQ (bar.getHpfSelector (1).getBounds(), Rectangle<int> (309, 10, 256, 50));
    EXPECT_EQ (bar.getFocusSelector().getBounds(), Rectangle<int> (599, 10, 82, 50));
    EXPECT_EQ (bar.getChannelSelector().getBounds(), Rectangle<int> (715, 10, 104, 50));
    EXPECT_EQ (bar.getChannelModeSelector().getBounds(), Rectangle<int> (853, 10, 215, 50));
}
