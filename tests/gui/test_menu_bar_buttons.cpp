/*
 * Renders the menu bar buttons and reads back pixels to check their content colour for enabled,
 * latched and disabled states, how a shape icon or a text is fitted to a content height, the
 * shrink while pressed, and the USB icon's blinking. Each case sets colours, size and content
 * height before rendering. The checks compare the render result through centreColour or inkBounds.
 * The USB icon takes its time from a ManualClock, so its blink is stepped in exact milliseconds
 * rather than waited for.
 */
#include <gtest/gtest.h>

#include "kv_gui/KvMainMenu.h"
#include "support/ComponentImages.h"
#include "support/ManualClock.h"

using namespace juce;
using namespace tarnel::test;

namespace
{
// One default palette shared by every test; expected colours are read from its fields, so no test
// depends on particular colour values.
const MainMenuColours colours;

// One row of the colour table: the button's enabled and toggle states, its parent's enabled state,
// and the centre colour expected; what labels a failing row.
struct ColourCase
{
    const char* what;
    bool enabled;
    bool toggled;
    bool parentEnabled;
    Colour expected;
};

// Puts a square icon in a 25 x 25 parent so the parent's enabled state can be varied; the button
// fills the parent.
class ShapeButtonInParent
{
public:
    ShapeButtonInParent()
    {
        parent.setSize (25, 25);
        parent.addAndMakeVisible (button);
        button.setShape (squareIcon());
        button.setColours (colours);
        button.setBounds (0, 0, 25, 25);
        // A 20 px content height inside 25 px leaves a margin, and the centre pixel still falls
        // inside the icon.
        button.setContentHeight (20.0f);
    }

    Component parent;
    MenuBarShapeButton button;
};
} // namespace

TEST (MenuBarButton, ContentColourFollowsToggleAndEnabledState)
{
    // The third row shows disabled taking precedence over latched; the fourth shows an enabled
    // button inside a disabled parent drawing the disabled colour.
    const ColourCase cases[] = {
        { "normal", true, false, true, colours.normal },
        { "latched", true, true, true, colours.latched },
        { "disabled wins over latched", false, true, true, colours.disabled },
        { "inside a disabled parent", true, false, false, colours.disabled },
    };
    for (const auto& c : cases)
    {
        // A fresh fixture per row, so no enabled or toggle state carries over from the row before.
        ShapeButtonInParent fixture;
        fixture.button.setEnabled (c.enabled);
        fixture.button.setToggleState (c.toggled, dontSendNotification);
        fixture.parent.setEnabled (c.parentEnabled);
        EXPECT_EQ (centreColour (render (fixture.button)), c.expected) << c.what;
    }
}

TEST (MenuBarShapeButton, IconIsFittedToTheContentHeightWithItsProportions)
{
    MenuBarShapeButton button;
    button.setColours (colours);
    button.setShape (wideIcon());
    button.setSize (40, 24);
    button.setContentHeight (10.0f);

    // The wide icon keeps 2:1 proportions: height 10 gives width 20, centred in 40 x 24 at x = (40
    // - 20) / 2 = 10 and y = (24 - 10) / 2 = 7; the same ratio gives 30 for height 15.
    EXPECT_EQ (inkBounds (render (button)), Rectangle<int> (10, 7, 20, 10)) << "20 x 10, centred";
    EXPECT_EQ (button.getContentWidthForHeight (15.0f), 30);

    // A new icon takes the old one's height at once.
    button.setShape (squareIcon());
    // The square icon keeps the content height 10 set for the previous icon and takes width 10
    // from its own 1:1 proportions.
    EXPECT_EQ (button.getContentArea().getHeight(), 10.0f);
    EXPECT_EQ (button.getContentArea().getWidth(), 10.0f);
}

TEST (MenuBarShapeButton, AnEmptyIconNeedsNoWidthAndDrawsNothing)
{
    MenuBarShapeButton button;
    button.setColours (colours);
    button.setSize (25, 25);
    button.setContentHeight (20.0f);
    // No setShape call is made, so the button has an empty icon, which reports zero width and
    // leaves no ink.
    EXPECT_EQ (button.getContentWidthForHeight (20.0f), 0);
    EXPECT_TRUE (inkBounds (render (button)).isEmpty());
}

TEST (MenuBarShapeButton, PressedIconShrinksFourPercentOnEachSide)
{
    MenuBarShapeButton button;
    button.setColours (colours);
    button.setShape (squareIcon());
    button.setSize (100, 100);
    button.setContentHeight (100.0f);

    EXPECT_EQ (inkBounds (render (button)), Rectangle<int> (0, 0, 100, 100));
    button.setState (Button::buttonDown);
    // Four percent of 100 px is 4 px on each side, giving (4, 4) with size 100 - 2 * 4 = 92; back
    // in the normal state the full 100 x 100 returns.
    EXPECT_EQ (inkBounds (render (button)), Rectangle<int> (4, 4, 92, 92));
    button.setState (Button::buttonNormal);
    EXPECT_EQ (inkBounds (render (button)), Rectangle<int> (0, 0, 100, 100));
}

TEST (MenuBarTextButton, PressedTextIsDrawnSmallerAndTheFontComesBackExactly)
{
    MenuBarTextButton button;
    button.setColours (colours);
    button.setText ("Paste");
    button.setSize (120, 60);
    button.setContentHeight (40.0f);

    const auto released = inkBounds (render (button));
    button.setState (Button::buttonDown);
    const auto pressed = inkBounds (render (button));
    button.setState (Button::buttonNormal);

    EXPECT_LT (pressed.getHeight(), released.getHeight());
    EXPECT_LT (pressed.getWidth(), released.getWidth());
    // After release the stored font height is exactly the content height 40 again, and the next
    // render matches the first one pixel for pixel.
    EXPECT_EQ (button.getFont().getHeight(), 40.0f);
    EXPECT_EQ (inkBounds (render (button)), released);
}

TEST (MenuBarTextButton, ContentWidthIsTheTextWidthRoundedUp)
{
    MenuBarTextButton button;
    button.setText ("Snapshot:");
    const float exact = button.getFont().withHeight (15.0f).getStringWidthFloat ("Snapshot:");
    // The width is the exact float string width at height 15, measured on a copy of the font,
    // rounded up with ceil.
    EXPECT_EQ (button.getContentWidthForHeight (15.0f), static_cast<int> (std::ceil (exact)));
    EXPECT_GT (button.getContentWidthForHeight (30.0f), button.getContentWidthForHeight (15.0f));
    // No setContentHeight call is made here, so the font must still have the class default after
    // both measurements.
    EXPECT_EQ (button.getFont().getHeight(), MenuBarTextButton::defaultFontHeight) << "measuring leaves the font alone";
}

namespace
{
// Fixture for the USB icon, whose blink is driven by the shared ManualClock; the square icon fills
// the whole 25 x 25 button.
class UsbIcon : public ::testing::Test
{
protected:
    UsbIcon()
    {
        icon.setShape (squareIcon());
        icon.setColours (colours);
        icon.setSize (25, 25);
        icon.setContentHeight (25.0f);
    }

    Colour shown() { return centreColour (render (icon)); }

    ManualClock clock;
    MenuBarUsbButton icon { clock };
};
} // namespace

TEST_F (UsbIcon, ShowsTheConnectionStateOverTime)
{
    struct Step
    {
        const char* what;
        std::function<void()> change;
        int advanceMs;
        Colour expected;
    };
    // The rows run in order on one icon, and each expected colour is read after that row's change
    // and clock advance. With units listed but not connected, the icon alternates every 500 ms
    // starting from normal. Connecting shows the connected colour steadily. In the eleventh row,
    // repeating setDevicesPresent (true) does not restart the blink: 500 ms after it blinked on,
    // it is normal again.
    const Step steps[] = {
        { "nothing listed", [] {}, 0, colours.normal },
        { "stays idle", [] {}, 1000, colours.normal },
        { "units listed: blinking starts idle", [&] { icon.setDevicesPresent (true); }, 0, colours.normal },
        { "still idle before 500 ms", [] {}, 499, colours.normal },
        { "connected colour at 500 ms", [] {}, 1, colours.usbConnected },
        { "idle again at 1000 ms", [] {}, 500, colours.normal },
        { "attached: steady at once", [&] { icon.setConnected (true); }, 0, colours.usbConnected },
        { "stays connected", [] {}, 1750, colours.usbConnected },
        { "detached while listed: blinks from idle", [&] { icon.setConnected (false); }, 0, colours.normal },
        { "blinks on", [] {}, 500, colours.usbConnected },
        { "the same state again keeps the rhythm", [&] { icon.setDevicesPresent (true); }, 500, colours.normal },
        { "units gone: idle", [&] { icon.setDevicesPresent (false); }, 0, colours.normal },
        { "and stays idle", [] {}, 2000, colours.normal },
    };
    for (const auto& step : steps)
    {
        // The change is applied before the clock moves, so advanceMs counts from the change.
        step.change();
        clock.advance (step.advanceMs);
        EXPECT_EQ (shown(), step.expected) << step.what;
    }
}

TEST_F (UsbIcon, NewColoursKeepTheConnectionState)
{
    icon.setConnected (true);
    icon.setColours (colours);
    EXPECT_EQ (shown(), colours.usbConnected);

    icon.setConnected (false);
    icon.setDevicesPresent (true);
    clock.advance (500);
    icon.setColours (colours);
    // Recolouring at 500 ms, while the blink is on, keeps it on, and it still turns off 500 ms
    // later.
    EXPECT_EQ (shown(), colours.usbConnected) << "a blink keeps its phase";
    clock.advance (500);
    EXPECT_EQ (shown(), colours.normal);
}
