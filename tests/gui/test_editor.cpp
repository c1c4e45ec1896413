/*
 * Checks the editor window. For each view type, scale and snapshot-bar state it checks the
 * window's size and where each panel lies. It also checks that out-of-range values are brought
 * back, that every panel scales by one transform, and which channel's views lie in front. Snapshot
 * choices must reach the parameter hub as one gesture. Every open editor of an instance must
 * follow its view type and scale, also when an older state chunk is restored from another thread.
 * Editors are opened through the instance, and the tests pump the message loop wherever a change
 * is delivered later.
 */
#include "kv_gui/KorvaneLookAndFeel.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/CompSettingsBar.h"
#include "plugin/editor/FullView.h"
#include "plugin/editor/MainPopupMenu.h"
#include "plugin/editor/MenuBar.h"
#include "plugin/editor/PluginEditor.h"
#include "plugin/editor/SidechainView.h"
#include "plugin/editor/SmallView.h"
#include "support/HubRecorder.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

using namespace juce;
using namespace ParamData;
using tarnel::test::HubRecorder;

namespace
{
using EditorPtr = std::unique_ptr<TarnelAudioProcessorEditor>;

EditorPtr openEditor (TarnelPluginInstance& instance)
{
    // createEditor returns a base-class pointer. It is cast to the concrete editor and owned by
    // the unique_ptr, so the editor closes when the test drops the pointer.
    return EditorPtr (static_cast<TarnelAudioProcessorEditor*> (instance.createEditor()));
}

void setSnapshotVisible (TarnelPluginInstance& instance, bool visible)
{
    // The bar's visibility is a non-automatable hub value set with no source. An editor opened
    // afterwards reads it.
    instance.getTarnelParamsManager().setNonAutomatableParamValue (nullptr, SNAPSHOT_VISIBLE, visible);
}

// Panels as the editor's children lie, in unscaled units.
Rectangle<int> unscaledBounds (const Component& panel)
{
    // In JUCE getBounds ignores a component's transform, so this gives the layout before the
    // window scale; getBoundsInParent gives the scaled place.
    return panel.getBounds();
}

// Which of the editor's children is in front of which.
int zIndex (const Component& child)
{
    // A child's index among its parent's children is its stacking order: a higher index paints on
    // top. The child must have a parent.
    return child.getParentComponent()->getIndexOfChildComponent (&child);
}

bool inFront (const Component& a, const Component& b)
{
    return zIndex (a) > zIndex (b);
}

// The view type and scale as the editor sees them when it opens on the instance's values.
struct SizeCase
{
    int viewType;
    float scale;
    bool barShown;
    int width;
    int height;
};
} // namespace

TEST (EditorShell, WindowSizeFollowsViewTypeScaleAndSnapshotBar)
{
    // Width is 1100 times the scale, and height is the unscaled layout height times the scale, cut
    // to an int. Type 1 is 360 high unscaled, so 180 at 0.5; the snapshot bar adds 100, so 460
    // times 0.5 gives 230.
    const SizeCase cases[] = {
        { 4, 0.75f, false, 825, 596 }, // 795 x 0.75 = 596.25
        { 4, 0.75f, true, 825, 671 },  // 895 x 0.75 = 671.25
        { 0, 0.75f, false, 825, 596 }, // laid out like 4
        { 0, 1.0f, true, 1100, 895 },  { 1, 0.5f, false, 550, 180 },
        { 1, 0.5f, true, 550, 230 },   { 2, 0.75f, false, 825, 382 }, // 510 x 0.75 = 382.5
        { 2, 1.0f, true, 1100, 610 },  { 3, 0.5f, false, 550, 322 },  // 645 x 0.5 = 322.5
        { 3, 0.75f, true, 825, 558 },                                 // 745 x 0.75 = 558.75
        { 4, 1.0f, false, 1100, 795 },
    };

    // One insert serves every case: each case opens its own editor on the values it sets.
    TarnelPluginInstance instance;
    // Each editor is destroyed at the end of its iteration, before the next case changes the
    // instance.
    for (const auto& c : cases)
    {
        instance.viewType = c.viewType;
        instance.scaleFactor = c.scale;
        setSnapshotVisible (instance, c.barShown);
        auto editor = openEditor (instance);

        EXPECT_EQ (editor->getWidth(), c.width) << "type " << c.viewType << " scale " << c.scale << " bar " << c.barShown;
        EXPECT_EQ (editor->getHeight(), c.height) << "type " << c.viewType << " scale " << c.scale << " bar " << c.barShown;
        EXPECT_EQ (editor->getSnapshotBar().isVisible(), c.barShown);
        // The menu bar spans the window whatever the scale.
        EXPECT_NEAR (editor->getMenuBar().getBoundsInParent().getWidth(), c.width, 1);
    }
}

// Whatever an instance holds (a state of another product, a host writing into it), the window
// never ends up without width or larger than at full scale.
TEST (EditorShell, ViewTypeOrScaleNoLayoutHasShowsTheDefaultLayoutWithinTheScaleRange)
{
    struct Case
    {
        int viewType;
        float scale;
        int width;
        int height;
    };
    // An unknown view type takes the default layout, type 4's 1100 by 795 at full scale. The scale
    // is held within 0.5 to 1.0: 3.0 gives 1100 by 795, and 0 or -1 give 550 by 397, from 397.5. A
    // NaN scale acts as 0.75, giving 360 times 0.75 = 270 for type 1, and infinity acts as 1.0.
    const Case cases[] = {
        { 5, 0.75f, 825, 596 },
        { -1, 0.75f, 825, 596 },
        { std::numeric_limits<int>::max(), 1.0f, 1100, 795 },
        { 4, 3.0f, 1100, 795 },
        { 4, 0.0f, 550, 397 },
        { 4, -1.0f, 550, 397 },
        { 1, std::numeric_limits<float>::quiet_NaN(), 825, 270 },
        { 1, std::numeric_limits<float>::infinity(), 1100, 360 },
    };

    // One insert serves every case: each case opens its own editor on the values it sets.
    TarnelPluginInstance instance;
    for (const auto& c : cases)
    {
        instance.viewType = c.viewType;
        instance.scaleFactor = c.scale;
        auto editor = openEditor (instance);
        EXPECT_EQ (editor->getWidth(), c.width) << c.viewType << " " << c.scale;
        EXPECT_EQ (editor->getHeight(), c.height) << c.viewType << " " << c.scale;

        // The same values, set through the setters of an already open editor, must give the same
        // size as opening on them.
        editor->setViewType (c.viewType);
        editor->setWindowScale (c.scale);
        EXPECT_EQ (editor->getWidth(), c.width) << "set on an open editor: " << c.viewType << " " << c.scale;
        EXPECT_EQ (editor->getHeight(), c.height) << "set on an open editor: " << c.viewType << " " << c.scale;
    }
}

TEST (EditorShell, PanelsShownAndPlacedPerViewType)
{
    struct Case
    {
        int viewType;
        bool barShown;
        bool small;
        bool full;
        bool sidechain;
        int settingsY;
        int viewsY;
        int sidechainY;
    };
    // The menu bar is 25 high and the optional snapshot bar 100, so the 70-high settings bar
    // starts at 25 or 125 and the views at 95 or 195. The sidechain view follows a small view (265
    // high) or a full one (550 high), for example 195 + 265 = 460. Type 0 is laid out like type 4.
    const Case cases[] = {
        { 1, false, true, false, false, 25, 95, 95 },  { 2, false, true, false, true, 25, 95, 360 },
        { 3, false, false, true, false, 25, 95, 95 },  { 4, false, false, true, true, 25, 95, 645 },
        { 0, false, false, true, true, 25, 95, 645 },  { 4, true, false, true, true, 125, 195, 745 },
        { 2, true, true, false, true, 125, 195, 460 },
    };

    // One insert serves every case: each case opens its own editor on the values it sets.
    TarnelPluginInstance instance;
    for (const auto& c : cases)
    {
        instance.viewType = c.viewType;
        setSnapshotVisible (instance, c.barShown);
        auto editor = openEditor (instance);
        const auto where = "type " + std::to_string (c.viewType) + (c.barShown ? " with bar" : "");

        EXPECT_TRUE (editor->getMenuBar().isVisible()) << where;
        EXPECT_TRUE (editor->getSettingsBar().isVisible()) << where;
        EXPECT_EQ (unscaledBounds (editor->getSnapshotBar()), Rectangle<int> (0, 25, 1100, 100)) << where;
        EXPECT_EQ (unscaledBounds (editor->getSettingsBar()), Rectangle<int> (0, c.settingsY, 1100, 70)) << where;
        for (int channel = 0; channel < 2; ++channel)
        {
            // Only the front channel's views are shown: the other channel's lie wholly behind them.
            const bool front = inFront (editor->getFullView (channel), editor->getFullView (1 - channel));
            EXPECT_EQ (editor->getSmallView (channel).isVisible(), c.small && front) << where;
            EXPECT_EQ (editor->getFullView (channel).isVisible(), c.full && front) << where;
            EXPECT_EQ (editor->getSidechainView (channel).isVisible(), c.sidechain && front) << where;
            // Hidden panels are laid out too.
            EXPECT_EQ (unscaledBounds (editor->getSmallView (channel)), Rectangle<int> (0, c.viewsY, 1100, 265)) << where;
            EXPECT_EQ (unscaledBounds (editor->getFullView (channel)), Rectangle<int> (0, c.viewsY, 1100, 550)) << where;
            EXPECT_EQ (unscaledBounds (editor->getSidechainView (channel)), Rectangle<int> (0, c.sidechainY, 1100, 150)) << where;
        }
    }
}

TEST (EditorShell, EveryPanelIsScaledAsOneWithTheWindow)
{
    TarnelPluginInstance instance;
    instance.scaleFactor = 0.5f;
    // At scale 0.5 every panel carries the same scale transform, so getBounds stays unscaled. The
    // last sidechain view's bottom, in parent coordinates, meets the window's bottom within a
    // pixel of rounding.
    auto editor = openEditor (instance);

    // One uniform scale about the window's origin for every panel, on top of unscaled bounds.
    for (auto* panel : std::initializer_list<Component*> { &editor->getMenuBar(),
                                                           &editor->getSnapshotBar(),
                                                           &editor->getSettingsBar(),
                                                           &editor->getFullView (0),
                                                           &editor->getFullView (1),
                                                           &editor->getSmallView (0),
                                                           &editor->getSmallView (1),
                                                           &editor->getSidechainView (0),
                                                           &editor->getSidechainView (1) })
        EXPECT_EQ (panel->getTransform(), AffineTransform::scale (0.5f)) << panel->getName();
    EXPECT_EQ (editor->getFullView (0).getBounds(), Rectangle<int> (0, 95, 1100, 550));
    EXPECT_NEAR (editor->getSidechainView (1).getBoundsInParent().getBottom(), editor->getHeight(), 1);

    // A new scale only transforms: the panels keep their unscaled sizes.
    editor->setWindowScale (1.0f);
    EXPECT_EQ (editor->getFullView (0).getBounds(), Rectangle<int> (0, 95, 1100, 550));
    EXPECT_EQ (editor->getFullView (0).getBoundsInParent(), Rectangle<int> (0, 95, 1100, 550));
    EXPECT_EQ (editor->getWidth(), 1100);
}

TEST (EditorShell, SelectedChannelsViewsLieInFront)
{
    TarnelPluginInstance instance;
    auto& hub = instance.getTarnelParamsManager();
    auto editor = openEditor (instance);

    // Checks that the full, small and sidechain view pairs agree on which channel is in front,
    // that the snapshot bar stays above them, and that only the front channel's full and sidechain
    // views are visible; then it returns the front channel.
    const auto frontChannel = [&editor]
    {
        const bool one = inFront (editor->getFullView (1), editor->getFullView (0));
        EXPECT_EQ (one, inFront (editor->getSmallView (1), editor->getSmallView (0)));
        EXPECT_EQ (one, inFront (editor->getSidechainView (1), editor->getSidechainView (0)));
        EXPECT_TRUE (inFront (editor->getSnapshotBar(), editor->getFullView (one ? 1 : 0))) << "the snapshot bar stays in front";
        // The views behind are hidden, so nothing of them is painted under the front ones.
        const int front = one ? 1 : 0;
        EXPECT_TRUE (editor->getFullView (front).isVisible());
        EXPECT_TRUE (editor->getSidechainView (front).isVisible());
        EXPECT_FALSE (editor->getFullView (1 - front).isVisible());
        EXPECT_FALSE (editor->getSidechainView (1 - front).isVisible());
        return front;
    };

    // In STEREO, channel 1 stays in front whatever is selected. Any other CHANNEL value brings the
    // selected channel forward, and a selected channel other than 0 or 1 leaves the order as it
    // was.
    ASSERT_EQ (hub.getParamValue (CHANNEL), 0.0f) << "a new insert starts in STEREO";
    EXPECT_EQ (frontChannel(), 1);

    hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, 0);
    EXPECT_EQ (frontChannel(), 1) << "in STEREO the selected channel does not change the stacking";

    hub.applySystemValue (CHANNEL, 2.0f);
    EXPECT_EQ (frontChannel(), 0) << "leaving STEREO brings the selected channel to the front";

    hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, 1);
    EXPECT_EQ (frontChannel(), 1);
    hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, 7);
    EXPECT_EQ (frontChannel(), 1) << "a channel that does not exist changes nothing";

    // Back in STEREO, channel 1 returns to the front even with channel 0 selected.
    hub.applySystemValue (CHANNEL, 0.0f);
    hub.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, 0);
    EXPECT_EQ (frontChannel(), 1);

    // An editor opened later starts with the stacking of the values it finds.
    hub.applySystemValue (CHANNEL, 1.0f);
    auto second = openEditor (instance);
    EXPECT_TRUE (inFront (second->getFullView (0), second->getFullView (1)));
}

TEST (EditorShell, SnapshotChoiceIsOneGestureWithoutSourceAndTheGridFollowsTheHub)
{
    TarnelPluginInstance instance;
    auto& hub = instance.getTarnelParamsManager();
    // Snapshot 5 holds a threshold of -17 before the editor opens; choosing it must bring that
    // value into THRESHOLD_1.
    hub.setSnapshotValue (5, THRESHOLD_1, -17.0f);
    auto editor = openEditor (instance);
    auto& grid = editor->getSnapshotBar().getGrid();
    EXPECT_TRUE (grid.getButton (0).getToggleState()) << "the current snapshot is lit from the start";

    HubRecorder recorder (hub);
    recorder.listenTo (SNAPSHOT);

    grid.getButton (5).triggerClick();
    tarnel::test::pumpPending();

    using Kind = HubRecorder::Kind;
    // A click reaches the hub as begin, value and end on SNAPSHOT with a null source, so the
    // choice forms one gesture.
    const std::vector<HubRecorder::Event> expected { { Kind::begin, nullptr, SNAPSHOT, 0.0 },
                                                     { Kind::value, nullptr, SNAPSHOT, 5.0 },
                                                     { Kind::end, nullptr, SNAPSHOT, 0.0 } };
    EXPECT_EQ (recorder.events, expected);
    EXPECT_TRUE (grid.getButton (5).getToggleState());
    EXPECT_FALSE (grid.getButton (0).getToggleState());

    // The model's value is checked only after a further pump of the message loop.
    tarnel::test::pumpPending();
    EXPECT_EQ (hub.getParamValue (THRESHOLD_1), -17.0f) << "the chosen snapshot's values reach the model";

    EXPECT_EQ (editor->getMenuBar().getSnapNo(), 5);

    // The arrows of the menu bar take the same road.
    recorder.clear();
    editor->getMenuBar().getNextButton().triggerClick();
    tarnel::test::pumpPending();
    EXPECT_EQ (recorder.events,
               (std::vector<HubRecorder::Event> { { Kind::begin, nullptr, SNAPSHOT, 0.0 },
                                                  { Kind::value, nullptr, SNAPSHOT, 6.0 },
                                                  { Kind::end, nullptr, SNAPSHOT, 0.0 } }));
    EXPECT_TRUE (grid.getButton (6).getToggleState());
    EXPECT_EQ (editor->getMenuBar().getSnapNo(), 6);

    // The lit button is the hub's snapshot: a change from the host lights it too.
    hub.setParamValue (&recorder, SNAPSHOT, 9.0f);
    EXPECT_TRUE (grid.getButton (9).getToggleState());
    EXPECT_FALSE (grid.getButton (6).getToggleState());
}

TEST (EditorShell, ClickOnTheLitSnapshotChoosesItAgain)
{
    TarnelPluginInstance instance;
    auto editor = openEditor (instance);
    HubRecorder recorder (instance.getTarnelParamsManager());
    recorder.listenTo (SNAPSHOT);

    // Clicking the lit snapshot still opens a gesture, but the hub drops the unchanged value 0.
    editor->getSnapshotBar().getGrid().getButton (0).triggerClick();
    tarnel::test::pumpPending();
    EXPECT_EQ (recorder.count (HubRecorder::Kind::begin, SNAPSHOT), 1);
    EXPECT_EQ (recorder.count (HubRecorder::Kind::value, SNAPSHOT), 0) << "the unchanged value is dropped by the hub";
    EXPECT_TRUE (editor->getSnapshotBar().getGrid().getButton (0).getToggleState());
}

TEST (EditorShell, SnapshotLabelFlipsSnapshotVisibleAndTheBarFollows)
{
    TarnelPluginInstance instance;
    auto& hub = instance.getTarnelParamsManager();
    auto editor = openEditor (instance);
    ASSERT_FALSE (editor->getSnapshotBar().isVisible());
    // At the default scale, the bar's 100 unscaled rows add 75 to the window's height.
    const int closedHeight = editor->getHeight();

    // Opening through the label sets SNAPSHOT_VISIBLE and makes room at once, moving the settings
    // bar from 25 to 125. Closing hides the bar only after its animation, so the test pumps until
    // the bar is hidden before it checks the height.
    editor->getMenuBar().getSnapshotLabel().triggerClick();
    tarnel::test::pumpPending();
    EXPECT_TRUE (static_cast<bool> (hub.getNonAutomatableParamValue (SNAPSHOT_VISIBLE)));
    // Room is made as soon as the opening is asked for, before its delay and slide.
    EXPECT_TRUE (editor->getSnapshotBar().isVisible());
    EXPECT_EQ (editor->getHeight(), closedHeight + 75);
    EXPECT_EQ (editor->getSettingsBar().getY(), 125);

    editor->toggleSnapshotBar();
    EXPECT_FALSE (static_cast<bool> (hub.getNonAutomatableParamValue (SNAPSHOT_VISIBLE)));
    ASSERT_TRUE (tarnel::test::pumpUntil ([&] { return ! editor->getSnapshotBar().isVisible(); }));
    EXPECT_EQ (editor->getHeight(), closedHeight);
    EXPECT_EQ (editor->getSettingsBar().getY(), 25);
}

TEST (EditorShell, OpenedWithTheSnapshotBarVisibleShowsItAtOnce)
{
    TarnelPluginInstance instance;
    setSnapshotVisible (instance, true);
    auto editor = openEditor (instance);
    // An editor opened on a visible bar shows it already open, with no slide, and the grid fills
    // the bar's 1100 by 100 at once.
    EXPECT_EQ (editor->getSnapshotBar().getState(), KvSnapshotsAnimated::SnapshotBarState::Open);
    EXPECT_TRUE (editor->getSnapshotBar().getGrid().isVisible());
    EXPECT_EQ (editor->getSnapshotBar().getGrid().getBounds(), Rectangle<int> (0, 0, 1100, 100));
}

TEST (EditorShell, EveryOpenEditorOfAnInstanceFollowsViewTypeAndScale)
{
    TarnelPluginInstance instance;
    // Three editors of one instance. Choices made in any editor's main menu go through the
    // instance to every editor.
    std::array<EditorPtr, 3> editors { openEditor (instance), openEditor (instance), openEditor (instance) };
    ASSERT_EQ (instance.getEditors().size(), 3u);
    EXPECT_EQ (instance.getEditors()[0], editors[0].get()) << "oldest first";

    // Chosen in the main menu of any one of them.
    editors[1]->getMenuBar().menuClosed (TarnelMainPopupMenu::basicControls);
    editors[2]->getMenuBar().menuClosed (TarnelMainPopupMenu::size50);
    for (auto& editor : editors)
    {
        EXPECT_EQ (editor->getViewType(), GuiEnums::basicControlsWithSidechain) << "basic controls, the sidechain kept";
        EXPECT_EQ (editor->getBounds().getWidth(), 550);
        EXPECT_EQ (editor->getBounds().getHeight(), 255);
    }

    // Closed in any order, the others go on following.
    editors[1].reset();
    EXPECT_EQ (instance.getEditors().size(), 2u);
    instance.setViewTypeForAllEditors (GuiEnums::extendedControls);
    EXPECT_EQ (editors[0]->getViewType(), GuiEnums::extendedControls);
    EXPECT_EQ (editors[2]->getViewType(), GuiEnums::extendedControls);

    editors[0].reset();
    instance.setScaleFactorForAllEditors (1.0f);
    EXPECT_EQ (editors[2]->getWidth(), 1100);
    editors[2].reset();
    EXPECT_TRUE (instance.getEditors().empty());

    // A new editor opens as the last one was left.
    auto later = openEditor (instance);
    EXPECT_EQ (later->getViewType(), GuiEnums::extendedControls);
    EXPECT_EQ (later->getWindowScale(), 1.0f);
}

namespace
{
bool paintsWithTheProductsLook (const Component& c)
{
    // Checks the look-and-feel that JUCE finds for the component, which may come from a parent.
    return dynamic_cast<KorvaneLookAndFeel*> (&c.getLookAndFeel()) != nullptr;
}
} // namespace

TEST (EditorShell, EditorsOfSeveralInstancesComeAndGoIndependently)
{
    // Three editors over two instances. A change to one instance reaches only its own editors.
    // After each close, the remaining editors must still follow the hub and draw with the
    // product's look, whichever editor closed first.
    TarnelPluginInstance first;
    TarnelPluginInstance second;
    auto a = openEditor (first);
    auto b = openEditor (second);
    auto c = openEditor (first);

    first.setViewTypeForAllEditors (GuiEnums::basicControlsWithSidechain);
    EXPECT_EQ (a->getViewType(), GuiEnums::basicControlsWithSidechain);
    EXPECT_EQ (c->getViewType(), GuiEnums::basicControlsWithSidechain);
    EXPECT_EQ (b->getViewType(), GuiEnums::extendedControlsWithSidechain) << "another insert keeps its own";

    a.reset();
    // The survivors still take the hub's changes and draw with the product's look.
    first.getTarnelParamsManager().applySystemValue (SNAPSHOT, 4.0f);
    EXPECT_TRUE (c->getSnapshotBar().getGrid().getButton (4).getToggleState());
    EXPECT_TRUE (paintsWithTheProductsLook (*b));
    EXPECT_TRUE (paintsWithTheProductsLook (c->getSettingsBar()));
    const auto image = c->createComponentSnapshot (c->getLocalBounds());
    EXPECT_EQ (image.getWidth(), c->getWidth());

    b.reset();
    EXPECT_TRUE (paintsWithTheProductsLook (c->getSnapshotBar().getGrid().getButton (0)));
    auto d = openEditor (second);
    c.reset();
    EXPECT_TRUE (paintsWithTheProductsLook (*d)) << "the newest editor closed first or last makes no difference";
    d.reset();
    EXPECT_TRUE (first.getEditors().empty());
    EXPECT_TRUE (second.getEditors().empty());
}

namespace
{
MemoryBlock legacyChunk (const String& attributes)
{
    // Builds a state chunk in the older layout: a fixed 32-bit marker, the length of the XML in
    // UTF-8 bytes, the XML itself and a closing zero byte that the length does not count.
    // MemoryOutputStream writes the ints little-endian. The attributes go into one self-closing
    // element.
    const String xml = "<KVTARNEL " + attributes + "/>";
    MemoryOutputStream out;
    out.writeInt (0x21324356);
    const auto length = static_cast<int> (xml.getNumBytesAsUTF8());
    out.writeInt (length);
    out.write (xml.toRawUTF8(), static_cast<size_t> (length));
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Notes whether the editor was ever moved or resized off the message thread.
struct ResizeThreadWatch : ComponentListener
{
    // Registers itself on construction and unregisters in its destructor, so it must not outlive
    // the component. The flag is atomic because componentMovedOrResized may run on the host thread
    // that the test starts.
    explicit ResizeThreadWatch (Component& c)
        : component (c)
    {
        component.addComponentListener (this);
    }
    ~ResizeThreadWatch() override { component.removeComponentListener (this); }
    void componentMovedOrResized (Component&, bool, bool) override
    {
        if (! MessageManager::existsAndIsCurrentThread())
            offMessageThread = true;
    }
    Component& component;
    std::atomic<bool> offMessageThread { false };
};
} // namespace

TEST (EditorShell, OlderStateSetsViewTypeAndScaleOfEveryOpenEditor)
{
    TarnelPluginInstance instance;
    auto a = openEditor (instance);
    auto b = openEditor (instance);

    // Type 2 at scale 0.5 gives 550 by 255. The view type is checked before any pump, and all
    // values are checked again on both editors after pumping.
    const auto chunk = legacyChunk ("SCALE_FACTOR=\"0.5\" VIEW_TYPE=\"2\"");
    instance.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (a->getViewType(), GuiEnums::basicControlsWithSidechain) << "restored on the message thread: at once";
    tarnel::test::pumpPending();
    for (auto* editor : { a.get(), b.get() })
    {
        EXPECT_EQ (editor->getViewType(), GuiEnums::basicControlsWithSidechain);
        EXPECT_EQ (editor->getWindowScale(), 0.5f);
        EXPECT_EQ (editor->getWidth(), 550);
        EXPECT_EQ (editor->getHeight(), 255);
    }
}

TEST (EditorShell, OlderStateRestoredOnAHostThreadReachesEditorsOnTheMessageThread)
{
    TarnelPluginInstance instance;
    auto editor = openEditor (instance);
    ResizeThreadWatch watch (*editor);

    const auto chunk = legacyChunk ("SCALE_FACTOR=\"1.0\" VIEW_TYPE=\"3\"");
    std::atomic<bool> done { false };
    // The restore runs on its own thread while the main thread pumps messages until it finishes,
    // so anything the restore posts to the message thread can run. The watch then shows that no
    // resize happened off the message thread. Type 3 at full scale is 1100 by 645.
    std::thread host (
        [&]
        {
            instance.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
            done = true;
        });
    const bool finished = tarnel::test::pumpUntil ([&done] { return done.load(); });
    host.join();
    ASSERT_TRUE (finished);
    tarnel::test::pumpPending();

    EXPECT_FALSE (watch.offMessageThread.load());
    EXPECT_EQ (editor->getViewType(), GuiEnums::extendedControls);
    EXPECT_EQ (editor->getWindowScale(), 1.0f);
    EXPECT_EQ (editor->getBounds().getWidth(), 1100);
    EXPECT_EQ (editor->getBounds().getHeight(), 645);
}

TEST (EditorShell, WholeWindowPaintsIntoAnImage)
{
    TarnelPluginInstance instance;
    instance.scaleFactor = 1.0f;
    setSnapshotVisible (instance, true);
    auto editor = openEditor (instance);
    // The whole window at scale 1.0 with the bar shown is 1100 by 895.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), 1100);
    ASSERT_EQ (image.getHeight(), 895);
    // The snapshot bar's background under the menu bar, the settings bar under that.
    EXPECT_EQ (image.getPixelAt (2, 30).getARGB(), 0xFF1D1C1Cu);
    EXPECT_NE (image.getPixelAt (2, 30), image.getPixelAt (2, 160));
}
