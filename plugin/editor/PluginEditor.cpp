/*
 * Builds every panel of the window once and afterwards only hides, shows, stacks and scales them.
 * setViewType hides all channel views, shows the settings bar and the front channel's view of each
 * chosen kind, and sizes the window. resized then places each panel in unscaled coordinates and
 * draws it through the scale transform. The hub's CHANNEL and CHANNEL SELECTED values choose which
 * channel is in front, and SNAPSHOT lights a grid button. SNAPSHOT VISIBLE opens or closes the
 * snapshot bar, whose state change runs setViewType again so the window grows or shrinks.
 */
#include "plugin/editor/PluginEditor.h"

#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/CompSettingsBar.h"
#include "plugin/editor/FullView.h"
#include "plugin/editor/MenuBar.h"
#include "plugin/editor/SidechainView.h"
#include "plugin/editor/SmallView.h"

#include <cmath>

using namespace juce;

namespace
{
// The integer part of a hub value, for values that stand for a choice; a value no int holds
// reads as none of the choices.
int truncated (float value) noexcept
{
    // Truncates toward zero, so 1.9 gives 1 and -0.5 gives 0; NaN, infinity or 2e6 give -1, which
    // matches no choice.
    return std::isfinite (value) && std::abs (value) < 1.0e6f ? static_cast<int> (value) : -1;
}
} // namespace

// The stored view type and scale are sanitised before first use, so a bad saved value opens a
// valid layout.
TarnelAudioProcessorEditor::TarnelAudioProcessorEditor (TarnelPluginInstance& instance, TarnelParamsManager& hub)
    : AudioProcessorEditor (instance),
      pluginInstance (instance),
      paramsManager (hub),
      viewType (sanitisedViewType (instance.viewType)),
      scaleFactor (sanitisedScaleFactor (instance.scaleFactor))
{
    menuBar = std::make_unique<MenuBar> (instance, hub);
    settingsBar = std::make_unique<CompSettingsBar> (hub);
    // Each array is indexed by channel; both channels' views of a kind are built, and only the
    // front one is ever shown.
    for (int channel = 0; channel < 2; ++channel)
        fullViews[static_cast<size_t> (channel)] = std::make_unique<FullView> (hub, channel);
    for (int channel = 0; channel < 2; ++channel)
        smallViews[static_cast<size_t> (channel)] = std::make_unique<SmallView> (hub, channel);
    for (int channel = 0; channel < 2; ++channel)
        sidechainViews[static_cast<size_t> (channel)] = std::make_unique<SidechainView> (hub, channel);

    // Back to front; channel 1's views start in front of channel 0's, the snapshot bar in front
    // of everything.
    addAndMakeVisible (*menuBar);
    // Hidden until setViewType picks the panels of the current view type.
    addChildComponent (*settingsBar);
    for (const auto& pair : channelViews())
        for (auto* view : pair)
            addChildComponent (*view);
    addAndMakeVisible (snapshotBar);

    // The bar keeps an unscaled 1100 x 100 size; resized scales it, and layouts count its height
    // only while it is visible.
    snapshotBar.setSize (1100, 100);
    const bool barVisible = static_cast<bool> (paramsManager.getNonAutomatableParamValue (ParamData::SNAPSHOT_VISIBLE));
    // SNAPSHOT VISIBLE is subscribed silently below, so the bar's first state is set only here.
    snapshotBar.setShouldBeOpened (barVisible, false);
    snapshotBar.setVisible (barVisible);

    // Grid clicks and the menu bar's arrows both go through selectSnapshot, so the hub's answer is
    // the only thing that moves the shown snapshot.
    menuBar->onSnapshotLabelClicked = [this] { toggleSnapshotBar(); };
    snapshotBar.onOpenStateChanged = [this] { snapshotBarStateChanged(); };
    snapshotBar.getGrid().onSnapshotSelected = [this] (int snapshot) { selectSnapshot (snapshot); };
    menuBar->onSnapNoChanged = [this] (int snapshot) { selectSnapshot (snapshot); };

    // The first three deliver their values at once, so the stacking, the snapshot number and
    // the lit snapshot button are right before the window is first shown.
    paramsManager.addParamListener (this, ParamData::CHANNEL, KvParamsManager::notifyOnSubscribe);
    paramsManager.addParamListener (this, ParamData::SNAPSHOT, KvParamsManager::notifyOnSubscribe);
    paramsManager.addNonAutomatableParamListener (this, ParamData::CHANNEL_SELECTED, KvParamsManager::notifyOnSubscribe);
    paramsManager.addNonAutomatableParamListener (this, ParamData::SNAPSHOT_VISIBLE, KvParamsManager::subscribeSilently);

    setResizable (true, false);
    // It fills all of itself, so a host's window need not paint behind it.
    setOpaque (true);
    // Last, so frontChannel already follows CHANNEL and CHANNEL SELECTED, delivered on
    // subscribing, and the right channel's views are shown.
    setViewType (viewType);
}

TarnelAudioProcessorEditor::~TarnelAudioProcessorEditor()
{
    paramsManager.removeParamListener (this, ParamData::CHANNEL);
    paramsManager.removeParamListener (this, ParamData::SNAPSHOT);
    paramsManager.removeNonAutomatableParamListener (this, ParamData::CHANNEL_SELECTED);
    paramsManager.removeNonAutomatableParamListener (this, ParamData::SNAPSHOT_VISIBLE);
    // Pacing is stopped only if a display frame ever started it.
    if (pacingMeters)
        pluginInstance.stopPacingMeters();
    pluginInstance.editorClosing (this);
}

void TarnelAudioProcessorEditor::collectMetersForDisplayFrame()
{
    // Runs on each display frame; the first frame starts pacing, and every frame collects the
    // meter values that have arrived.
    if (! pacingMeters)
    {
        pacingMeters = true;
        pluginInstance.startPacingMeters();
    }
    pluginInstance.collectMeters();
}

int TarnelAudioProcessorEditor::sanitisedViewType (int type) noexcept
{
    // Any value outside 0..extendedControlsWithSidechain, for example -1, shows the extended
    // layout with the sidechain.
    return type >= 0 && type <= GuiEnums::extendedControlsWithSidechain ? type : GuiEnums::extendedControlsWithSidechain;
}

float TarnelAudioProcessorEditor::sanitisedScaleFactor (float factor) noexcept
{
    // NaN gives 0.75, and anything else is clamped: 2.0 gives 1.0, negative infinity gives 0.5.
    return std::isnan (factor) ? defaultScaleFactor : jlimit (minScaleFactor, maxScaleFactor, factor);
}

void TarnelAudioProcessorEditor::setWindowScale (float factor)
{
    scaleFactor = sanitisedScaleFactor (factor);
    resized();
    // Recomputes the window size, since the pixel size depends on the factor.
    setViewType (viewType);
}

void TarnelAudioProcessorEditor::setViewType (int type)
{
    viewType = sanitisedViewType (type);

    // Everything is hidden first, so nothing from the previous layout stays visible.
    settingsBar->setVisible (false);
    const auto views = channelViews();
    for (const auto& pair : views)
        for (auto* view : pair)
            view->setVisible (false);

    // Heights are summed unscaled. With the snapshot bar open, basicControlsWithSidechain gives
    // menu + 100 + settings + 265 + 150, and at scale 0.75 a width of 1100 × 0.75 = 825.
    int height = menuBar->getHeight() + (snapshotBar.isVisible() ? snapshotBar.getHeight() : 0);
    const auto show = [this, &height] (const ViewPair& pair)
    {
        pair[static_cast<size_t> (frontChannel)]->setVisible (true);
        // pair[0]'s height stands for both channels' views of that kind.
        height += pair[0]->getHeight();
    };

    settingsBar->setVisible (true);
    height += settingsBar->getHeight();

    const bool basic = viewType == GuiEnums::basicControls || viewType == GuiEnums::basicControlsWithSidechain;
    // True for every type except the two without sidechain, including 0.
    const bool sidechain = viewType != GuiEnums::basicControls && viewType != GuiEnums::extendedControls;
    show (views[basic ? 1 : 0]);
    if (sidechain)
        show (views[2]);
    const int width = basic ? smallViews[0]->getWidth() : fullViews[0]->getWidth();

    setSize (static_cast<int> (static_cast<float> (width) * scaleFactor), static_cast<int> (static_cast<float> (height) * scaleFactor));
    // Also when the size stayed the same: the snapshot bar may have come or gone.
    resized();
    pluginInstance.updateHostDisplay();
}

void TarnelAudioProcessorEditor::resized()
{
    const auto scale = AffineTransform::scale (scaleFactor);
    // Undoes the scale, so the menu bar spans the whole window: 825 px at 0.75 gives 1100.
    const int menuWidth = static_cast<int> ((1.0f / scaleFactor) * static_cast<float> (getWidth()));
    menuBar->setBounds (0, 0, menuWidth, menuBar->getHeight());
    snapshotBar.setBounds (0, menuBar->getBottom(), snapshotBar.getWidth(), snapshotBar.getHeight());

    menuBar->setTransform (scale);
    snapshotBar.setTransform (scale);
    settingsBar->setTransform (scale);
    for (const auto& pair : channelViews())
        for (auto* view : pair)
            view->setTransform (scale);

    // In unscaled coordinates; the transform scales positions as well as sizes.
    const int y0 = menuBar->getHeight() + (snapshotBar.isVisible() ? snapshotBar.getHeight() : 0);
    settingsBar->setTopLeftPosition (0, y0);

    const int y1 = y0 + settingsBar->getHeight();
    // Both channels and both kinds share one spot; visibility decides which one is seen.
    for (int channel = 0; channel < 2; ++channel)
    {
        smallViews[static_cast<size_t> (channel)]->setTopLeftPosition (0, y1);
        fullViews[static_cast<size_t> (channel)]->setTopLeftPosition (0, y1);
    }

    int ySidechain = y1;
    // Type 0 is laid out like extendedControlsWithSidechain. Types without a sidechain leave it at
    // y1, where it is hidden anyway.
    if (viewType == 0 || viewType == GuiEnums::extendedControlsWithSidechain)
        ySidechain += fullViews[0]->getHeight();
    else if (viewType == GuiEnums::basicControlsWithSidechain)
        ySidechain += smallViews[0]->getHeight();
    for (auto& view : sidechainViews)
        view->setTopLeftPosition (0, ySidechain);
}

void TarnelAudioProcessorEditor::paint (Graphics& g)
{
    // The meters and the graph repaint small areas fifty times a second. Where such an area lies
    // wholly on pixels that an opaque panel covers entirely, the background under it never shows.
    const auto clip = g.getClipBounds();
    // Returns without filling when a visible opaque panel covers the whole clip area.
    for (auto* child : getChildren())
        if (child->isVisible() && child->isOpaque() && wholePixelsOf (*child).contains (clip))
            return;

    g.fillAll (getLookAndFeel().findColour (ResizableWindow::backgroundColourId));
}

Rectangle<int> TarnelAudioProcessorEditor::wholePixelsOf (const Component& panel)
{
    const auto area = panel.getBounds().toFloat().transformedBy (panel.getTransform());
    // Rounds inward, so partly covered edge pixels are excluded; x from 10.5 to 20.25 gives
    // 11..20.
    return Rectangle<int>::leftTopRightBottom (static_cast<int> (std::ceil (area.getX())),
                                               static_cast<int> (std::ceil (area.getY())),
                                               static_cast<int> (std::floor (area.getRight())),
                                               static_cast<int> (std::floor (area.getBottom())));
}

std::array<TarnelAudioProcessorEditor::ViewPair, 3> TarnelAudioProcessorEditor::channelViews() const
{
    // The order matches setViewType's indices: 0 full, 1 small, 2 sidechain.
    return { { { fullViews[0].get(), fullViews[1].get() },
               { smallViews[0].get(), smallViews[1].get() },
               { sidechainViews[0].get(), sidechainViews[1].get() } } };
}

void TarnelAudioProcessorEditor::setSelectedChannel (int channel)
{
    // Other values leave the stacking as it is; for example, -1 read from CHANNEL SELECTED does
    // nothing.
    if (channel == 0 || channel == 1)
        bringToFront (channel);
}

void TarnelAudioProcessorEditor::bringToFront (int channel)
{
    // setViewType shows this channel's views.
    frontChannel = channel;
    const auto front = static_cast<size_t> (channel);
    const auto back = static_cast<size_t> (1 - channel);
    for (const auto& pair : channelViews())
    {
        pair[back]->toBehind (pair[front]);
        // The two views of a kind lie exactly on top of each other.
        if (pair[back]->isVisible())
        {
            pair[front]->setVisible (true);
            pair[back]->setVisible (false);
        }
    }
}

void TarnelAudioProcessorEditor::setMetersShowing (bool showing)
{
    // Driven by showingWatch as the window is shown or hidden.
    for (auto& view : fullViews)
        view->setMetersShowing (showing);
    for (auto& view : smallViews)
        view->setMetersShowing (showing);
}

void TarnelAudioProcessorEditor::selectSnapshot (int snapshot)
{
    // The number and the lit button follow the hub's answer, not the click.
    paramsManager.beginParamGesture (nullptr, ParamData::SNAPSHOT);
    paramsManager.setParamValue (nullptr, ParamData::SNAPSHOT, static_cast<float> (snapshot));
    paramsManager.endParamGesture (nullptr, ParamData::SNAPSHOT);
}

void TarnelAudioProcessorEditor::toggleSnapshotBar()
{
    // The bar itself changes only once the hub reports the new value.
    const bool visible = static_cast<bool> (paramsManager.getNonAutomatableParamValue (ParamData::SNAPSHOT_VISIBLE));
    paramsManager.setNonAutomatableParamValue (nullptr, ParamData::SNAPSHOT_VISIBLE, var (! visible));
}

void TarnelAudioProcessorEditor::snapshotBarStateChanged()
{
    // Visible while opening or closing too; setViewType then resizes the window for the bar's
    // height.
    snapshotBar.setVisible (snapshotBar.getState() != KvSnapshotsAnimated::SnapshotBarState::Closed);
    setViewType (viewType);
}

void TarnelAudioProcessorEditor::paramValueChanged (int index, float value)
{
    if (index == ParamData::SNAPSHOT)
    {
        // For example, 3.7 shows button 3, and NaN gives -1, which is clamped to button 0.
        const int snapshot = jlimit (0, KvSnapshots::numSnapshots - 1, truncated (value));
        snapshotBar.getGrid().getButton (snapshot).setToggleState (true, dontSendNotification);
    }
    else if (index == ParamData::CHANNEL)
    {
        // In "STEREO" the channels are linked and hold the same values; the second channel's
        // views stay in front whatever "CHANNEL SELECTED" holds.
        if (truncated (value) == 0)
            bringToFront (1);
        else
            setSelectedChannel (static_cast<int> (paramsManager.getNonAutomatableParamValue (ParamData::CHANNEL_SELECTED)));
    }
}

void TarnelAudioProcessorEditor::nonAutomatableParamValueChanged (int index, var value)
{
    if (index == ParamData::SNAPSHOT_VISIBLE)
        snapshotBar.setShouldBeOpened (static_cast<bool> (value), true);
    else if (index == ParamData::CHANNEL_SELECTED && truncated (paramsManager.getParamValue (ParamData::CHANNEL)) != 0)
        setSelectedChannel (static_cast<int> (value));
}
