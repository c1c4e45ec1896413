#pragma once

#include "kv_gui/KvSnapshots.h"

#include <functional>

namespace juce
{
// Holds the snapshot grid and slides it down into view and back up out of view on the desktop's
// component animator: a short delay before it opens, a short tail after it closes. Whatever
// requests arrive, and however fast, the bar ends in the state of the last one. Message thread
// only.
class KvSnapshotsAnimated : public Component, private ChangeListener, private Timer
{
public:
    enum class SnapshotBarState
    {
        Open = 0,
        Closed = 1,
        Opening = 2,
        Closing = 3
    };

    KvSnapshotsAnimated();
    ~KvSnapshotsAnimated() override;

    // Opens or closes the bar; without animation it jumps there at once.
    void setShouldBeOpened (bool open, bool animate);

    SnapshotBarState getState() const noexcept { return state; }
    KvSnapshots& getGrid() noexcept { return grid; }

    void paint (Graphics& g) override;
    void resized() override;

    // Fired when an animated opening starts, when an animated closing has finished and after
    // every change without animation: the owner then shows or hides the bar and lays out again.
    std::function<void()> onOpenStateChanged;

    int slideDurationMs = 350;
    int openDelayMs = 200;

private:
    void changeListenerCallback (ChangeBroadcaster* source) override;
    void timerCallback() override;

    // Runs the timer once after the given time: the open delay or the closing tail.
    void startDelay (int milliseconds);
    void notifyOpenStateChanged();
    void finishClosing();
    void slideTo (bool open, int durationMs, double startSpeed, double endSpeed);
    // The length of a reversed slide: the part of the way still to go.
    int remainingSlideMs (bool towardsOpen) const;
    Rectangle<int> openBounds() const;
    Rectangle<int> closedBounds() const;

    KvSnapshots grid;
    SnapshotBarState state = SnapshotBarState::Open;
    // A slide was stopped half way to turn round; the animator's next broadcast starts the new
    // slide, towards whatever was asked last.
    bool reversePending = false;
    bool wantsOpen = true;
    uint32 delayEndsAt = 0;
};
} // namespace juce
