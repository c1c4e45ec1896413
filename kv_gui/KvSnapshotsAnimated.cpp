/*
 * Drives the snapshot bar through four states. An open request shows the grid, waits openDelayMs
 * on the timer, then slides the grid down on the desktop animator; a close request slides it up,
 * then waits half that delay before hiding it. The animator's change broadcasts mark the end of
 * each slide, and broadcasts that arrive while the timer runs are ignored. A request against a
 * running slide cancels it and sets reversePending, so the next broadcast slides the rest of the
 * way towards wantsOpen.
 */
#include "kv_gui/KvSnapshotsAnimated.h"

namespace juce
{
namespace
{
ComponentAnimator& animator()
{
    return Desktop::getInstance().getAnimator();
}
} // namespace

KvSnapshotsAnimated::KvSnapshotsAnimated()
{
    addAndMakeVisible (grid);
    // The end of each slide, and each cancelAnimation, is learned only through this broadcast.
    animator().addChangeListener (this);
}

KvSnapshotsAnimated::~KvSnapshotsAnimated()
{
    animator().removeChangeListener (this);
    // The animator must not go on moving a grid that is about to disappear.
    animator().cancelAnimation (&grid, false);
}

void KvSnapshotsAnimated::paint (Graphics& g)
{
    g.fillAll (grid.backgroundColour);
}

void KvSnapshotsAnimated::resized()
{
    // Only the settled states snap to the new size; during Opening or Closing the grid keeps its
    // bounds so a running slide or wait is not disturbed.
    if (state == SnapshotBarState::Open)
        grid.setBounds (openBounds());
    else if (state == SnapshotBarState::Closed)
        grid.setBounds (closedBounds());
}

Rectangle<int> KvSnapshotsAnimated::openBounds() const
{
    return { 0, 0, getWidth(), getHeight() };
}

Rectangle<int> KvSnapshotsAnimated::closedBounds() const
{
    // One full height above the component, so the grid is clipped out of view: a 400x120 bar puts
    // it at (0, -120).
    return { 0, -getHeight(), getWidth(), getHeight() };
}

void KvSnapshotsAnimated::notifyOpenStateChanged()
{
    if (onOpenStateChanged != nullptr)
        onOpenStateChanged();
}

void KvSnapshotsAnimated::setShouldBeOpened (bool open, bool animate)
{
    // Stored before any early return below, so a pending reversal heads for the latest request.
    wantsOpen = open;

    if (! animate)
    {
        stopTimer();
        reversePending = false;
        // Not moved to the animation's end; the grid is placed directly, and alpha is reset
        // because a closing slide fades it to 0.
        animator().cancelAnimation (&grid, false);
        grid.setTopLeftPosition (0, open ? 0 : -grid.getHeight());
        grid.setVisible (open);
        grid.setAlpha (1.0f);
        state = open ? SnapshotBarState::Open : SnapshotBarState::Closed;
        notifyOpenStateChanged();
        return;
    }

    // A turn is already on its way; it goes whichever way was asked last.
    if (reversePending)
        return;

    // The timer runs only for the open delay (grid still above) or the closing tail (grid already
    // up).
    if (isTimerRunning())
    {
        stopTimer();
        if (open)
        {
            // Still shown: either waiting to slide down or in the closing tail.
            state = SnapshotBarState::Opening;
            grid.setVisible (true);
            startDelay (openDelayMs);
        }
        else
        {
            // Neither case needs a slide: the grid has not come down yet or is already up, so it
            // is hidden at once.
            finishClosing();
        }
        return;
    }

    if (animator().isAnimating (&grid))
    {
        // Only Opening slides down, so any other state during a slide counts as moving closed.
        const bool movingOpen = state == SnapshotBarState::Opening;
        if (open == movingOpen)
            return;
        // The cancel broadcasts a change; changeListenerCallback then starts the reversed slide
        // from where the grid stopped.
        reversePending = true;
        animator().cancelAnimation (&grid, false);
        return;
    }

    if (open)
    {
        state = SnapshotBarState::Opening;
        grid.setVisible (true);
        // An opening is reported as it starts so the owner can show the bar first; a closing is
        // reported only from finishClosing.
        notifyOpenStateChanged();
        startDelay (openDelayMs);
    }
    else
    {
        state = SnapshotBarState::Closing;
        // Starts at twice normal speed and fades alpha to 0 on the way up.
        slideTo (false, slideDurationMs, 2.0, 1.0);
    }
}

void KvSnapshotsAnimated::finishClosing()
{
    grid.setVisible (false);
    state = SnapshotBarState::Closed;
    notifyOpenStateChanged();
    // resized() left the grid alone while Closing, so it takes the component's current size here.
    grid.setBounds (closedBounds());
}

void KvSnapshotsAnimated::slideTo (bool open, int durationMs, double startSpeed, double endSpeed)
{
    const auto target = open ? Rectangle<int> (0, 0, grid.getWidth(), grid.getHeight())
                             : Rectangle<int> (0, -grid.getHeight(), grid.getWidth(), grid.getHeight());
    animator().animateComponent (&grid, target, open ? 1.0f : 0.0f, durationMs, false, startSpeed, endSpeed);
}

int KvSnapshotsAnimated::remainingSlideMs (bool towardsOpen) const
{
    const int height = grid.getHeight();
    if (height <= 0)
        return 0;
    // Example: height 100 and y -30 give 0.3, so a slide back to open takes 0.3 × 350 = 105 ms and
    // one to closed 0.7 × 350 = 245 ms.
    const double distanceFromOpen = jlimit (0.0, 1.0, -grid.getY() / static_cast<double> (height));
    return roundToInt ((towardsOpen ? distanceFromOpen : 1.0 - distanceFromOpen) * slideDurationMs);
}

void KvSnapshotsAnimated::startDelay (int milliseconds)
{
    delayEndsAt = Time::getMillisecondCounter() + static_cast<uint32> (jmax (0, milliseconds));
    startTimer (jmax (1, milliseconds));
}

void KvSnapshotsAnimated::timerCallback()
{
    // The framework's timers may fire a little early after a restart; the delay is waited out.
    const auto now = Time::getMillisecondCounter();
    if (now < delayEndsAt)
    {
        // Waits out exactly the rest: 180 ms into a 200 ms delay, it re-arms for 20 ms.
        startTimer (static_cast<int> (delayEndsAt - now));
        return;
    }

    stopTimer();
    if (state == SnapshotBarState::Opening)
        slideTo (true, slideDurationMs, 10.0, 0.0);
    else if (state == SnapshotBarState::Closing)
        finishClosing();
}

void KvSnapshotsAnimated::changeListenerCallback (ChangeBroadcaster* source)
{
    if (reversePending)
    {
        reversePending = false;
        state = wantsOpen ? SnapshotBarState::Opening : SnapshotBarState::Closing;
        // The reversal takes only the remaining fraction of slideDurationMs.
        slideTo (wantsOpen, remainingSlideMs (wantsOpen), 2.0, 0.0);
        return;
    }

    // The desktop's animator is shared by the whole process: its broadcasts about other
    // components, and any that come while the bar waits on its own timer, are not about this slide.
    if (source != &animator() || animator().isAnimating (&grid) || isTimerRunning())
        return;

    if (state == SnapshotBarState::Opening)
    {
        // Snaps to the full bounds in case the component was resized during the slide.
        grid.setBounds (openBounds());
        state = SnapshotBarState::Open;
    }
    else if (state == SnapshotBarState::Closing)
    {
        // Closing slide done; the tail runs and timerCallback then calls finishClosing.
        startDelay (openDelayMs / 2);
    }
}
} // namespace juce
