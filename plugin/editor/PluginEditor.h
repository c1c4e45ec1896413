#pragma once

#include "kv_core/KvParamsManager.h"
#include "kv_gui/KvSharedLookAndFeel.h"
#include "kv_gui/KvSnapshotsAnimated.h"
#include "kv_gui/WindowShowingWatch.h"

#include <array>
#include <memory>

class TarnelPluginInstance;
class TarnelParamsManager;
class MenuBar;
class CompSettingsBar;
class FullView;
class SmallView;
class SidechainView;

// The plug-in's window. It builds every panel once (menu bar, snapshot bar, settings bar and the
// full, small and sidechain views of both channels) and afterwards only shows, hides, stacks,
// scales and reorders them: the view type chooses the panels, one scale factor draws the whole
// window, and the selected channel's views lie in front of the other channel's. It turns the
// user's snapshot choices into changes of "SNAPSHOT" and opens and closes the snapshot bar by
// "SNAPSHOT VISIBLE". Message thread only.
class TarnelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   private juce::KvParamsManager::AutomatableParamListener,
                                   private juce::KvParamsManager::NonAutomatableParamListener
{
public:
    static constexpr float minScaleFactor = 0.5f;
    static constexpr float maxScaleFactor = 1.0f;
    static constexpr float defaultScaleFactor = 0.75f;

    TarnelAudioProcessorEditor (TarnelPluginInstance& instance, TarnelParamsManager& hub);
    ~TarnelAudioProcessorEditor() override;

    // Shows the panels of a view type (GuiEnums::ViewType; 0 is laid out like the default) and
    // sizes the window for them. A value no layout has shows the default layout.
    void setViewType (int type);
    int getViewType() const noexcept { return viewType; }

    // The scale the user chose for the whole window (the main menu's sizes), kept within
    // 0.5..1.0; the host's own display scale stays the framework's setScaleFactor.
    void setWindowScale (float factor);
    float getWindowScale() const noexcept { return scaleFactor; }

    // Brings channel 0's or channel 1's views in front of the other channel's; the views behind
    // are hidden, as nothing of them could be seen.
    void setSelectedChannel (int channel);

    // What the menu bar's snapshot arrows and its "Snapshot:" label do: a one-step gesture on
    // "SNAPSHOT", and a flip of "SNAPSHOT VISIBLE". Both reach the window through the hub.
    void selectSnapshot (int snapshot);
    void toggleSnapshotBar();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The panels, for the menu bar's rules and for tests.
    juce::KvSnapshotsAnimated& getSnapshotBar() noexcept { return snapshotBar; }
    MenuBar& getMenuBar() const noexcept { return *menuBar; }
    CompSettingsBar& getSettingsBar() const noexcept { return *settingsBar; }
    FullView& getFullView (int channel) const { return *fullViews.at (static_cast<size_t> (channel)); }
    SmallView& getSmallView (int channel) const { return *smallViews.at (static_cast<size_t> (channel)); }
    SidechainView& getSidechainView (int channel) const { return *sidechainViews.at (static_cast<size_t> (channel)); }

private:
    // The pixels of the editor that a panel covers entirely, at its scale.
    static juce::Rectangle<int> wholePixelsOf (const juce::Component& panel);

    template <typename View> using PanelPair = std::array<std::unique_ptr<View>, 2>;
    // Channel 0's and channel 1's view of one kind.
    using ViewPair = std::array<juce::Component*, 2>;

    void paramValueChanged (int index, float value) override;
    void nonAutomatableParamValueChanged (int index, juce::var value) override;
    void snapshotBarStateChanged();
    void bringToFront (int channel);
    void setMetersShowing (bool showing);
    // The full, small and sidechain views, in that order.
    std::array<ViewPair, 3> channelViews() const;
    static int sanitisedViewType (int type) noexcept;
    static float sanitisedScaleFactor (float factor) noexcept;

    // First, so the product's look is the default before any panel exists and outlives them all;
    // it stays the default while any editor of the process is open.
    juce::KvSharedLookAndFeel lookAndFeel;
    TarnelPluginInstance& pluginInstance;
    TarnelParamsManager& paramsManager;

    std::unique_ptr<MenuBar> menuBar;
    juce::KvSnapshotsAnimated snapshotBar;
    std::unique_ptr<CompSettingsBar> settingsBar;
    PanelPair<FullView> fullViews;
    PanelPair<SmallView> smallViews;
    PanelPair<SidechainView> sidechainViews;

    int viewType;
    float scaleFactor;
    int frontChannel = 1;
    juce::WindowShowingWatch showingWatch { *this, [this] (bool showing) { setMetersShowing (showing); } };

    // The meter values that arrived since the last frame of the display are collected as the frame
    // begins, and painted in it. The meters are paced so from the first such frame on: a window
    // that never reaches a display leaves them to their own messages.
    void collectMetersForDisplayFrame();
    bool pacingMeters = false;
    juce::VBlankAttachment displayFrames { this, [this] { collectMetersForDisplayFrame(); } };
};
