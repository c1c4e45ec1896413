/*
 * Tests the snapshot grid KvSnapshots and the sliding bar KvSnapshotsAnimated that carries it. The
 * grid tests cover button layout for several sizes, the float digit area inside whole-pixel
 * buttons, button names and numbers, two-digit rendering, radio-group click reports and lit
 * brightness. The bar tests use BarRig to put the bar into one of six phases, make one or more
 * open or close requests, then run the message loop until the bar rests and compare its state,
 * callback count and grid bounds and visibility. The slides run on the desktop's shared
 * ComponentAnimator, so whether the grid is moving is read from that animator.
 */
#include "kv_gui/KvSnapshotsAnimated.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace juce;
using State = KvSnapshotsAnimated::SnapshotBarState;

TEST (SnapshotGrid, ButtonsLaidOutInTwoRowsOfSixteen)
{
    struct Case
    {
        int width;
        int height;
        Rectangle<int> first;
        Rectangle<int> seventeenth;
        Rectangle<int> last;
    };
    // Each case gives the bounds of buttons 1, 17 and 32; the numbers fit buttons 6 units wide and
    // 4 high, rounded down and centred: 16 × 66 = 1056 leaves (1100 − 1056) / 2 = 22 on the left
    // and (100 − 88) / 2 = 6 on top, and the last button sits at 22 + 15 × 66 = 1012.
    const Case cases[] = {
        // The height limits the unit (100 / 9): buttons of 66 x 44.
        { 1100, 100, { 22, 6, 66, 44 }, { 22, 50, 66, 44 }, { 1012, 50, 66, 44 } },
        { 2200, 100, { 572, 6, 66, 44 }, { 572, 50, 66, 44 }, { 1562, 50, 66, 44 } },
        // The width limits it (1100 / 97): buttons of 68 x 45.
        { 1100, 200, { 6, 55, 68, 45 }, { 6, 100, 68, 45 }, { 1026, 100, 68, 45 } },
    };

    // A fresh grid for each size, so no earlier layout carries over.
    for (const auto& c : cases)
    {
        KvSnapshots grid;
        grid.setSize (c.width, c.height);
        EXPECT_EQ (grid.getButton (0).getBounds(), c.first) << c.width << " x " << c.height;
        EXPECT_EQ (grid.getButton (16).getBounds(), c.seventeenth) << c.width << " x " << c.height;
        EXPECT_EQ (grid.getButton (31).getBounds(), c.last) << c.width << " x " << c.height;
    }
}

TEST (SnapshotGrid, DigitCellsKeepTheExactUnitAcrossWholePixelButtons)
{
    KvSnapshots grid;
    grid.setSize (1100, 100);
    // The unit stays a float here, while button bounds are rounded to whole pixels.
    const float unit = 100.0f / 9.0f;

    // The first cell lies almost at its button's left edge, the last almost at its right edge.
    const auto first = grid.getButton (0).getDigitArea();
    EXPECT_NEAR (first.getX(), 0.22f, 0.01f);
    // The expected y centres a 7-unit band in the 100 px grid and subtracts the button's top of 6,
    // so the cell is measured in button coordinates.
    EXPECT_NEAR (first.getY(), (100.0f - 7.0f * unit) / 2.0f - 6.0f, 0.01f);
    EXPECT_NEAR (first.getWidth(), 5.0f * unit, 0.01f);
    EXPECT_NEAR (first.getHeight(), 3.0f * unit, 0.01f);
    const auto last = grid.getButton (15).getDigitArea();
    // Half a pixel of slack absorbs the gap between the exact unit and the button's whole-pixel
    // width.
    EXPECT_NEAR (last.getRight(), 66.0f, 0.5f);
}

// Indices are zero-based, while names and numbers count from one.
TEST (SnapshotGrid, ButtonsAreNamedAndNumberedOneToThirtyTwo)
{
    KvSnapshots grid;
    EXPECT_EQ (grid.getButton (0).getName(), "SnapButton_1");
    EXPECT_EQ (grid.getButton (6).getName(), "SnapButton_7");
    EXPECT_EQ (grid.getButton (31).getName(), "SnapButton_32");
    EXPECT_EQ (grid.getButton (31).getNumber(), 32);
}

namespace
{
// Every number is rendered at the same size with the same digit area and lit, so two images differ
// only where their digits differ.
Image litButton (int number)
{
    KvSnapshots::SnapshotNumber button (number);
    button.setSize (66, 44);
    button.setDigitArea ({ 5.0f, 5.0f, 56.0f, 34.0f });
    button.setToggleState (true, dontSendNotification);
    return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
}

// Whether two renderings agree on one half of the display (the tens or the units cell).
bool sameHalf (const Image& a, const Image& b, bool left)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = left ? 0 : 34; x < (left ? 32 : a.getWidth()); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

// Two digits always: the tens on the left (0 for 1 to 9), the units on the right.
TEST (SnapshotGrid, ButtonShowsTensLeftAndUnitsRight)
{
    const auto two = litButton (2);
    const auto twelve = litButton (12);
    const auto thirtyTwo = litButton (32);
    const auto seven = litButton (7);
    const auto thirty = litButton (30);

    // 2, 12 and 32 share the units digit but not the tens digit.
    EXPECT_TRUE (sameHalf (two, twelve, false));
    EXPECT_TRUE (sameHalf (two, thirtyTwo, false));
    EXPECT_FALSE (sameHalf (two, twelve, true));
    EXPECT_FALSE (sameHalf (twelve, thirtyTwo, true));

    // 2 and 7 share only the tens digit, and 30 and 32 share only the tens digit.
    EXPECT_TRUE (sameHalf (two, seven, true)) << "a leading zero";
    EXPECT_FALSE (sameHalf (two, seven, false));
    EXPECT_TRUE (sameHalf (thirty, thirtyTwo, true));
    EXPECT_FALSE (sameHalf (thirty, thirtyTwo, false));
}

TEST (SnapshotGrid, ClickReportsTheLatchedButtonOnly)
{
    KvSnapshots grid;
    grid.setSize (1100, 100);
    std::vector<int> selected;
    // Records the index of each button reported as selected, in order.
    grid.onSnapshotSelected = [&selected] (int index) { selected.push_back (index); };

    grid.getButton (6).triggerClick();
    // Pending messages run after each click, so whatever a click queues is delivered before the
    // next one.
    tarnel::test::pumpPending();
    grid.getButton (20).triggerClick();
    tarnel::test::pumpPending();
    // The lit button clicked again is chosen again.
    grid.getButton (20).triggerClick();
    tarnel::test::pumpPending();

    EXPECT_EQ (selected, (std::vector<int> { 6, 20, 20 })) << "the button the radio group turns off reports nothing";
    EXPECT_TRUE (grid.getButton (20).getToggleState());
    EXPECT_FALSE (grid.getButton (6).getToggleState());
}

TEST (SnapshotGrid, LitButtonDrawsItsDigitsBright)
{
    KvSnapshots grid;
    grid.setSize (1100, 100);
    auto& button = grid.getButton (0);

    // Brightest red channel value over the button's whole snapshot; the thresholds of 200 and 120
    // separate lit from dim.
    const auto brightestRed = [&button]
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = jmax (best, static_cast<int> (image.getPixelAt (x, y).getRed()));
        return best;
    };

    const int dim = brightestRed();
    button.setToggleState (true, dontSendNotification);
    const int lit = brightestRed();
    EXPECT_GT (lit, 200);
    EXPECT_LT (dim, 120);
}

// Callbacks are installed by the owner after the bar exists; until then nothing fires into
// an empty function.
TEST (SnapshotBar, WorksBeforeItsOwnerInstallsCallbacks)
{
    // No callbacks are set here; the last close request falls in the opening delay, which the
    // state table shows ends in Closed at once.
    KvSnapshotsAnimated bar;
    bar.setSize (1100, 100);
    EXPECT_NO_THROW (bar.setShouldBeOpened (false, false));
    EXPECT_NO_THROW (bar.setShouldBeOpened (true, true));
    EXPECT_NO_THROW (bar.setShouldBeOpened (false, true));
    EXPECT_NO_THROW (bar.getGrid().getButton (3).triggerClick());
    EXPECT_NO_THROW (tarnel::test::pumpPending());
    EXPECT_EQ (bar.getState(), State::Closed);
}

namespace
{
// Where in its cycle the bar is, as a user would see it.
enum class Phase
{
    open,
    closed,
    // Opening requested, grid not yet moving.
    openingDelay,
    // Grid moving under the animator while opening.
    openingSlide,
    // Grid moving under the animator while closing.
    closingSlide,
    // The closing slide has ended and its end broadcast has been handled.
    closingTail
};

// Labels for the failure messages built by the table tests.
const char* nameOf (Phase p)
{
    switch (p)
    {
        case Phase::open: return "open";
        case Phase::closed: return "closed";
        case Phase::openingDelay: return "opening delay";
        case Phase::openingSlide: return "opening slide";
        case Phase::closingSlide: return "closing slide";
        case Phase::closingTail: return "closing tail";
    }
    // Reached only for a value outside the enum.
    return "";
}

struct BarRig
{
    BarRig()
    {
        bar.setSize (1100, 100);
        // Shorter slides keep the tests quick; the sequence of states is the same.
        bar.slideDurationMs = 120;
        // Counts every open-state notification, so the tables can check how many a request caused.
        bar.onOpenStateChanged = [this] { ++callbacks; };
    }

    // True only while the desktop animator is moving the grid, not during the delays before or
    // after.
    bool sliding() { return Desktop::getInstance().getAnimator().isAnimating (&bar.getGrid()); }

    // Starts from rest without animation, makes one animated request where the phase needs it,
    // then waits for the slide to start or finish. For example, closingTail is open at rest, then
    // an animated close, then waiting until the slide stops, then one more pump.
    void reach (Phase phase)
    {
        const bool startsOpen = phase == Phase::open || phase == Phase::closingSlide || phase == Phase::closingTail;
        bar.setShouldBeOpened (startsOpen, false);
        if (phase == Phase::openingDelay || phase == Phase::openingSlide)
            bar.setShouldBeOpened (true, true);
        if (phase == Phase::closingSlide || phase == Phase::closingTail)
            bar.setShouldBeOpened (false, true);
        if (phase == Phase::openingSlide)
        {
            EXPECT_TRUE (tarnel::test::pumpUntil ([this] { return sliding(); }));
        }
        if (phase == Phase::closingTail)
        {
            EXPECT_TRUE (tarnel::test::pumpUntil ([this] { return ! sliding(); }));
            // The animator's end-of-slide broadcast starts the tail.
            tarnel::test::pumpPending();
        }
        // Only the callbacks of the request under test are counted.
        callbacks = 0;
    }

    // Waits until the bar has come to rest open or closed.
    bool settlesIn (State expected)
    {
        // A rest state alone is not enough: the grid must also have stopped moving and the state
        // must be the expected one.
        return tarnel::test::pumpUntil (
            [this, expected]
            {
                const bool rest = bar.getState() == State::Open || bar.getState() == State::Closed;
                return rest && ! sliding() && bar.getState() == expected;
            });
    }

    KvSnapshotsAnimated bar;
    int callbacks = 0;
};
} // namespace

TEST (SnapshotBar, StateTable)
{
    struct Case
    {
        Phase from;
        bool open;
        State atOnce;
        int callbacksAtOnce;
        State finally;
        int callbacksInAll;
    };
    // For example, from open a repeated open request goes to Opening with one callback at once and
    // ends Open with still one, while a close request during the opening delay gives Closed and
    // its callback at once.
    const Case cases[] = {
        { Phase::closed, true, State::Opening, 1, State::Open, 1 },
        { Phase::open, true, State::Opening, 1, State::Open, 1 },
        { Phase::open, false, State::Closing, 0, State::Closed, 1 },
        { Phase::closed, false, State::Closing, 0, State::Closed, 1 },
        { Phase::openingDelay, true, State::Opening, 0, State::Open, 0 },
        { Phase::openingDelay, false, State::Closed, 1, State::Closed, 1 },
        { Phase::openingSlide, false, State::Opening, 0, State::Closed, 1 },
        { Phase::openingSlide, true, State::Opening, 0, State::Open, 0 },
        { Phase::closingSlide, true, State::Closing, 0, State::Open, 0 },
        { Phase::closingTail, true, State::Opening, 0, State::Open, 0 },
        { Phase::closingTail, false, State::Closed, 1, State::Closed, 1 },
    };

    for (const auto& c : cases)
    {
        const std::string where = std::string (nameOf (c.from)) + (c.open ? ", open" : ", close");
        // A new rig per case, so no state or callback count carries over.
        BarRig rig;
        rig.reach (c.from);
        rig.bar.setShouldBeOpened (c.open, true);
        EXPECT_EQ (rig.bar.getState(), c.atOnce) << where;
        EXPECT_EQ (rig.callbacks, c.callbacksAtOnce) << where;

        EXPECT_TRUE (rig.settlesIn (c.finally)) << where;
        EXPECT_EQ (rig.callbacks, c.callbacksInAll) << where;
        auto& grid = rig.bar.getGrid();
        EXPECT_EQ (grid.isVisible(), c.finally == State::Open) << where;
        // At rest the grid sits at y 0 when open and one full height above, at −100, when closed.
        EXPECT_EQ (grid.getBounds(), Rectangle<int> (0, c.finally == State::Open ? 0 : -100, 1100, 100)) << where;
        if (c.finally == State::Open)
        {
            EXPECT_EQ (grid.getAlpha(), 1.0f) << where;
        }
    }
}

TEST (SnapshotBar, EndsInTheStateOfTheLastRequestOfOneTurn)
{
    struct Case
    {
        Phase from;
        std::vector<bool> requests;
        State finally;
    };
    // The requests of a case are made one after another with no message loop run between them, and
    // the final state must match the last request.
    const Case cases[] = {
        { Phase::open, { false, true, false }, State::Closed },         { Phase::open, { false, true }, State::Open },
        { Phase::closed, { true, false, true }, State::Open },          { Phase::openingSlide, { false, true }, State::Open },
        { Phase::openingSlide, { false, true, false }, State::Closed }, { Phase::closingSlide, { true, false }, State::Closed },
        { Phase::closingSlide, { true, false, true }, State::Open },
    };

    for (const auto& c : cases)
    {
        std::string where = nameOf (c.from);
        for (bool open : c.requests)
            where += open ? ", open" : ", close";

        BarRig rig;
        rig.reach (c.from);
        for (bool open : c.requests)
            rig.bar.setShouldBeOpened (open, true);
        EXPECT_TRUE (rig.settlesIn (c.finally)) << where;
        // And it stays there.
        tarnel::test::pumpFor (50);
        EXPECT_EQ (rig.bar.getState(), c.finally) << where;
        EXPECT_EQ (rig.bar.getGrid().isVisible(), c.finally == State::Open) << where;
    }
}

TEST (SnapshotBar, RepeatedOpenRequestRestartsTheDelay)
{
    BarRig rig;
    rig.reach (Phase::closed);
    rig.bar.setShouldBeOpened (true, true);
    tarnel::test::pumpFor (50);
    // After 50 ms the bar is still in its opening delay.
    ASSERT_FALSE (rig.sliding());

    // A busy machine can only make the slide start later, never earlier.
    rig.bar.setShouldBeOpened (true, true);
    const auto lastRequest = Time::getMillisecondCounter();
    ASSERT_TRUE (tarnel::test::pumpUntil ([&rig] { return rig.sliding(); }));
    // 195 rather than 200 allows for counter granularity; a late start only increases the measured
    // gap.
    EXPECT_GE (Time::getMillisecondCounter() - lastRequest, 195u) << "the slide starts 200 ms after the last request";
    EXPECT_TRUE (rig.settlesIn (State::Open));
}

// The desktop's animator is shared by every component of the process; another component's
// animation does not cut the bar's opening short.
TEST (SnapshotBar, AnotherComponentsAnimationLeavesTheOpeningDelayAlone)
{
    BarRig rig;
    rig.reach (Phase::closed);
    rig.bar.setShouldBeOpened (true, true);

    Component other;
    other.setBounds (0, 0, 10, 10);
    // A 20 ms move of a component unrelated to the bar.
    Desktop::getInstance().getAnimator().animateComponent (&other, { 5, 5, 10, 10 }, 1.0f, 20, false, 1.0, 1.0);
    tarnel::test::pumpPending();
    EXPECT_EQ (rig.bar.getState(), State::Opening);
    // The grid has not moved from its closed position while the other animation ran.
    EXPECT_EQ (rig.bar.getGrid().getY(), -100);
    EXPECT_TRUE (rig.settlesIn (State::Open));
    // Stops the other component's animation before it goes out of scope.
    Desktop::getInstance().getAnimator().cancelAnimation (&other, false);
}

TEST (SnapshotBar, DestroyedWhileSliding)
{
    // Covers both slides and the moments just before and just after them.
    for (auto phase : { Phase::openingSlide, Phase::closingSlide, Phase::openingDelay, Phase::closingTail })
    {
        auto rig = std::make_unique<BarRig>();
        rig->reach (phase);
        rig.reset();
        tarnel::test::pumpFor (40);
        // isAnimating with no component checks the whole animator, so no animation of the
        // destroyed grid may remain.
        EXPECT_FALSE (Desktop::getInstance().getAnimator().isAnimating()) << nameOf (phase);
    }
}
