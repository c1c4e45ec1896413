/*
 * Tests SettingsSelector, HeaderPowerButton and HeaderLinkButton through their public members. For
 * the selector it covers radio and toggle clicks, replacing the options and the layout of its
 * buttons; for the power button, its pictures and its conical gradient helpers; for the link
 * button, its brightness in each state. Clicks go through the click helper, which also pumps the
 * message loop, so work that a click defers has run before anything is checked. Pictures come from
 * render and are probed pixel by pixel, so the coordinates and alpha values depend on the bounds
 * each test sets.
 */
#include <gtest/gtest.h>

#include "plugin/controls/HeaderLinkButton.h"
#include "plugin/controls/HeaderPowerButton.h"
#include "plugin/controls/SettingsSelector.h"
#include "support/ComponentImages.h"
#include "support/MessageLoop.h"

#include <limits>
#include <vector>

using namespace juce;
using tarnel::test::pumpPending;
using tarnel::test::render;

namespace
{
// Triggers the click, then runs pending messages, so anything the click leaves for the message
// loop has finished before the caller checks. The test that replaces options inside onChange
// relies on this.
void click (Button& button)
{
    button.triggerClick();
    pumpPending();
}

// Collects the toggle state of each button in order, so a whole selection compares as one vector.
// An empty selector gives an empty vector.
std::vector<bool> statesOf (const SettingsSelector& selector)
{
    std::vector<bool> states;

    for (auto* button : selector.buttons)
        states.push_back (button->getToggleState());

    return states;
}

// Keeps the largest alpha of any pixel, which serves as the brightness of what was drawn. An empty
// image gives 0.
uint8 maxAlpha (const Image& image)
{
    uint8 most = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            most = jmax (most, image.getPixelAt (x, y).getAlpha());

    return most;
}
} // namespace

// A radio click reports the new index as the value, exactly once per click.
TEST (SettingsSelector, RadioClickReportsOnceWithTheNewOption)
{
    // Five options start with the first one on, which is value 0.
    SettingsSelector selector ("HPF", { "OFF", "15Hz", "20Hz", "25Hz", "30Hz" });
    EXPECT_EQ (selector.getValue(), 0.0f);
    EXPECT_EQ (statesOf (selector), (std::vector<bool> { true, false, false, false, false }));

    std::vector<float> heard;
    selector.onChange = [&] { heard.push_back (selector.getValue()); };

    click (*selector.buttons[3]);
    EXPECT_EQ (heard, std::vector<float> { 3.0f });

    // Clicking the option that is already on leaves it on and still reports, so the second click
    // adds another 3.
    click (*selector.buttons[3]);
    EXPECT_EQ (heard, (std::vector<float> { 3.0f, 3.0f }));
    EXPECT_EQ (statesOf (selector), (std::vector<bool> { false, false, false, true, false }));
}

// With a single option the button flips on each click: the first gives value 1, the second gives
// 0, each reported once.
TEST (SettingsSelector, SingleOptionIsAToggle)
{
    SettingsSelector selector ("", { "FOCUS" });
    EXPECT_EQ (selector.getValue(), 0.0f);

    std::vector<float> heard;
    selector.onChange = [&] { heard.push_back (selector.getValue()); };
    click (*selector.buttons[0]);
    click (*selector.buttons[0]);

    EXPECT_EQ (heard, (std::vector<float> { 1.0f, 0.0f }));
}

// changeSelectOptions keeps the current value where it can, without calling onChange. As an
// example, a FOCUS toggle that is on has value 1, so the second of three new buttons lights. Three
// options with the second on also have value 1, so a single FOCUS toggle comes up on.
TEST (SettingsSelector, NewOptionsKeepTheSelection)
{
    struct Case
    {
        StringArray from;
        int selected; // -1: nothing on
        StringArray to;
        // Expected toggle state of each new button, in order.
        std::vector<bool> states;
    };
    const Case cases[] = {
        { { "MID", "SIDE" }, 1, { "LEFT", "RIGHT" }, { false, true } },
        { { "1", "2", "MID" }, 2, { "LEFT", "RIGHT" }, { false, false } },   // k = n: nothing on
        { { "A", "B", "C", "D" }, 3, { "LEFT", "RIGHT" }, { true, false } }, // k > n: the first stays on
        { { "A", "B" }, 0, { "A", "B", "C" }, { true, false, false } },
        { { "FOCUS" }, 0, { "A", "B", "C" }, { false, true, false } },  // toggle on: value 1
        { { "FOCUS" }, -1, { "A", "B", "C" }, { true, false, false } }, // toggle off
        { { "A", "B", "C" }, 1, { "FOCUS" }, { true } },
        { { "A", "B", "C" }, 0, { "FOCUS" }, { false } },
        { { "A", "B" }, 1, {}, {} },
        { {}, -1, { "A", "B" }, { true, false } },
    };

    for (const auto& c : cases)
    {
        SettingsSelector selector ("T", c.from);

        // Sets the selection without notification, so any onChange call can only come from
        // changeSelectOptions.
        for (int i = 0; i < selector.buttons.size(); ++i)
            selector.buttons[i]->setToggleState (i == c.selected, dontSendNotification);

        int calls = 0;
        selector.onChange = [&] { ++calls; };
        selector.changeSelectOptions (c.to);

        EXPECT_EQ (statesOf (selector), c.states) << c.from.joinIntoString (",") << " -> " << c.to.joinIntoString (",");
        EXPECT_EQ (calls, 0);
        // One child per new option: the old buttons are expected to be taken out of the component,
        // not just hidden.
        EXPECT_EQ (selector.getNumChildComponents(), c.to.size());
    }
}

TEST (SettingsSelector, OptionsReplacedFromInsideOnChangeOutliveTheRunningClick)
{
    // The settings bar switches the channel options when the mode changes, from inside the click.
    SettingsSelector selector ("CHANNEL", { "1", "2", "MID", "SIDE" });
    selector.setBounds (0, 0, 200, 50);
    // SafePointer turns null when the button it watches is deleted, which shows when the old
    // button goes away.
    Component::SafePointer<Button> clicked (selector.buttons[3]);
    bool clickedAliveAfterReplacing = false;

    selector.onChange = [&]
    {
        selector.changeSelectOptions ({ "LEFT", "RIGHT" });
        // Read while the click is still running: replacing the options must not destroy the
        // clicked button at once.
        clickedAliveAfterReplacing = clicked != nullptr;
    };

    click (*clicked);

    EXPECT_TRUE (clickedAliveAfterReplacing);
    EXPECT_EQ (clicked, nullptr) << "the old button is gone once the message loop has run";
    EXPECT_EQ (selector.buttons.size(), 2);
    EXPECT_EQ (selector.getNumChildComponents(), 2);
    EXPECT_EQ (statesOf (selector), (std::vector<bool> { true, false })) << "value 3 does not fit two options";
}

// Each button is placed 25 px down and is 25 px high, in a selector 50 px high. Buttons are 50 px
// wide with a 1 px gap between them and a 1 px left margin. For 155 px and three options that
// gives x at 1, 52 and 103; a single option at 82 px gets 80 px.
TEST (SettingsSelector, ButtonsShareTheLowerHalf)
{
    struct Case
    {
        int width;
        StringArray options;
        std::vector<Rectangle<int>> bounds;
    };
    const Case cases[] = {
        { 82, { "FOCUS" }, { { 1, 25, 80, 25 } } },
        { 155, { "KV", "RQ", "WN" }, { { 1, 25, 50, 25 }, { 52, 25, 50, 25 }, { 103, 25, 50, 25 } } },
        { 256,
          { "OFF", "15Hz", "20Hz", "25Hz", "30Hz" },
          { { 1, 25, 50, 25 }, { 52, 25, 50, 25 }, { 103, 25, 50, 25 }, { 154, 25, 50, 25 }, { 205, 25, 50, 25 } } },
    };

    for (const auto& c : cases)
    {
        SettingsSelector selector ("T", c.options);
        selector.setBounds (0, 0, c.width, 50);

        for (size_t i = 0; i < c.bounds.size(); ++i)
            EXPECT_EQ (selector.buttons[(int)i]->getBounds(), c.bounds[i]) << c.width << " wide, button " << i;
    }

    // An empty option list has to lay out without fault and report value 0.
    SettingsSelector empty ("T", {});
    empty.setBounds (0, 0, 100, 50);
    EXPECT_EQ (empty.getValue(), 0.0f);
}

// The first option starts selected, so the first button is drawn with alpha 0xCC and the second
// with 0x66. Column 0 stays clear.
TEST (SettingsSelector, SelectedOptionIsDarker)
{
    SettingsSelector selector ("MODE", { "KV", "RQ" });
    selector.setBounds (0, 0, 155, 50);
    const auto image = render (selector);

    // Corners of the buttons, away from their texts.
    EXPECT_EQ (image.getPixelAt (2, 26).getAlpha(), 0xCC);
    EXPECT_EQ (image.getPixelAt (79, 26).getAlpha(), 0x66);
    EXPECT_EQ (image.getPixelAt (0, 26).getAlpha(), 0) << "1 px margin";
}

// Samples the centre of the cap and a ring point 13 px above it. Off, the cap is a dark grey. On,
// it turns red. Pressed, it stays red while the ring point gets darker than when merely on.
TEST (HeaderPowerButton, LightShowsWhenOnAndPressed)
{
    HeaderPowerButton button;
    button.setBounds (0, 0, 55, 55);
    // Checked first so the pixel probes below can rely on a body image that follows the bounds.
    ASSERT_EQ (button.bodyImage.getWidth(), 55);

    // Each call renders again, so it sees the state set just before it.
    const auto capCentre = [&] { return render (button).getPixelAt (27, 27); };
    const auto ringPoint = [&] { return render (button).getPixelAt (27, 14); };

    const auto off = capCentre();
    EXPECT_LT (off.getRed(), 0x50) << "dark cap";
    EXPECT_NEAR (off.getRed(), off.getGreen(), 4);

    button.setToggleState (true, dontSendNotification);
    const auto on = capCentre();
    const auto ringOn = ringPoint();
    EXPECT_GT (on.getRed(), 0xE0);
    EXPECT_LT (on.getGreen(), 0x60);

    button.setState (Button::buttonDown);
    EXPECT_GT (capCentre().getRed(), 0xE0);
    EXPECT_LT (ringPoint().getBrightness(), ringOn.getBrightness()) << "the shade at full strength while pressed";
}

TEST (HeaderPowerButton, FaceKeepsItsProportionsAt55Pixels)
{
    HeaderPowerButton button;
    button.setBounds (0, 0, 55, 55);
    const auto image = render (button);

    // Ring 1 is 47 px across, centred: its edge is 4 px in from each side.
    EXPECT_EQ (image.getPixelAt (27, 5).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (5, 27).getAlpha(), 255);
    // Cap of 15 px: dark at 6 px from the centre, bezel metal at 9 px.
    EXPECT_LT (image.getPixelAt (21, 27).getBrightness(), 0.3f);
    EXPECT_GT (image.getPixelAt (18, 27).getBrightness(), 0.35f);
}

// Sizes 0 to 9 with the light on must paint without fault.
TEST (HeaderPowerButton, TinySizesDrawWithoutFault)
{
    for (const auto size : { 0, 1, 2, 3, 4, 5, 7, 9 })
    {
        HeaderPowerButton button;
        button.setBounds (0, 0, size, size);
        button.setToggleState (true, dontSendNotification);

        // A zero-size button gives no image, so for size 0 only construction and setBounds are
        // exercised.
        if (size > 0)
        {
            EXPECT_EQ (render (button).getWidth(), size);
        }
    }
}

// fillConicalGradient is expected to fill a 30 px disc centred in the 40 px square, taking colours
// from the gradient by angle, and to leave the Graphics clipped to that disc.
TEST (HeaderPowerButton, ConicalColourRunsClockwiseFromTheLeft)
{
    ColourGradient gradient (Colours::black, 0.0f, 0.0f, Colours::white, 100.0f, 0.0f, false);
    Image image (Image::ARGB, 40, 40, true);
    {
        Graphics g (image);
        HeaderPowerButton::fillConicalGradient (g, gradient, 30.0f, 40.0f);
        g.fillAll (Colours::red); // clipped to the disc the call left behind
    }

    // Disc of 30 centred in 40: positions 0.25 at the top, 0.5 on the right, 0.75 at the bottom.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 8), Colours::red);
    EXPECT_EQ (image.getPixelAt (20, 32), Colours::red);

    // Without the red fill the gradient itself can be read. From black to white, brightness equals
    // the position, so the top reads 0.25, the right 0.5 and the bottom 0.75.
    Image plain (Image::ARGB, 40, 40, true);
    {
        Graphics g (plain);
        HeaderPowerButton::fillConicalGradient (g, gradient, 30.0f, 40.0f);
    }

    EXPECT_NEAR (plain.getPixelAt (20, 6).getBrightness(), 0.25f, 0.05f);
    EXPECT_NEAR (plain.getPixelAt (34, 20).getBrightness(), 0.5f, 0.05f);
    EXPECT_NEAR (plain.getPixelAt (20, 34).getBrightness(), 0.75f, 0.05f);
}

// Angles from -pi to pi map onto the table. -pi gives entry 0, angle 0 gives the middle (128 of
// 257) and pi gives the last entry. Results are clamped to entries - 1, so angle 4 in a table of
// 1000 gives 999, and a one-entry table always gives 0.
TEST (HeaderPowerButton, ConicalTableIndexStaysInsideTheTable)
{
    const auto pi = MathConstants<float>::pi;
    struct Case
    {
        float angle;
        int entries;
        int index;
    };
    const Case cases[] = {
        { -pi, 256, 0 },
        { 0.0f, 257, 128 },
        { pi, 256, 255 },
        { pi, 1, 0 },
        { pi, (1 << 24) + 4, (1 << 24) + 3 }, // the float product rounds up past the last entry
        { 4.0f, 1000, 999 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HeaderPowerButton::conicalTableIndex (c.angle, c.entries), c.index) << c.angle << " in " << c.entries;
}

// The brightest pixel measures each state. At rest it is about 0.3 of full, under the mouse about
// 0.55, and pressed equals the toggled-on picture.
TEST (HeaderLinkButton, BrightnessTellsTheState)
{
    HeaderLinkButton link;
    link.setBounds (0, 0, 55, 10);

    const auto atRest = static_cast<float> (maxAlpha (render (link)));

    link.setState (Button::buttonOver);
    const auto underMouse = static_cast<float> (maxAlpha (render (link)));

    link.setState (Button::buttonDown);
    const auto pressed = static_cast<float> (maxAlpha (render (link)));

    // The button is back to normal before the toggle goes on, so the full brightness comes from
    // the toggle state alone.
    link.setState (Button::buttonNormal);
    link.setToggleState (true, dontSendNotification);
    const auto on = render (link);
    const auto full = static_cast<float> (maxAlpha (on));

    EXPECT_GT (full, 200.0f);
    EXPECT_EQ (pressed, full);
    EXPECT_NEAR (atRest / full, 0.3f, 0.02f);
    EXPECT_NEAR (underMouse / full, 0.55f, 0.02f);

    // The 22 px icon is centred: nothing left of x 15 or right of x 40.
    for (int y = 0; y < 10; ++y)
    {
        EXPECT_EQ (on.getPixelAt (14, y).getAlpha(), 0);
        EXPECT_EQ (on.getPixelAt (40, y).getAlpha(), 0);
    }
}
