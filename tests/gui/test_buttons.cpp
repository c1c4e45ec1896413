/*
 * Checks the button controls through clicks and rendered images. A click goes through triggerClick
 * and then pumpPending, so that posted callbacks have run before the test reads what onClick or
 * onChange heard. Each render is compared pixel by pixel against an Expected image. That image is
 * built by drawing the control's own pictures and shadow at the places and opacities the test
 * states. The single button is checked for toggling, repaints and the picture it shows per state
 * and mode. The selectors are checked for the values their positions make, for their shadows and
 * for their layout.
 */
#include <gtest/gtest.h>

#include "plugin/controls/Buttons.h"
#include "support/ComponentImages.h"
#include "support/ControlEvents.h"
#include "support/MessageLoop.h"

#include <vector>

using namespace juce;
using tarnel::test::pumpPending;
using tarnel::test::render;
using tarnel::test::RepaintCounter;

namespace
{
// In JUCE, Button::triggerClick only posts a command message. The click and its onClick therefore
// run only when pumpPending drains the queue; without the pump, the next check would still see the
// old state.
void click (Button& button)
{
    button.triggerClick();
    pumpPending();
}

// What a picture table says the control shows: pictures and shadows drawn at their places, each at
// its opacity, over transparency.
struct Expected
{
    // The image is ARGB and cleared to transparent, sized to the control's local bounds, so areas
    // nothing is drawn on match the control's transparent background. g must be declared after
    // image, because members are built in declaration order and g draws into image.
    explicit Expected (Rectangle<int> size)
        : image (Image::ARGB, size.getWidth(), size.getHeight(), true),
          g (image)
    {
    }

    // Each call sets the opacity for this drawing only, then draws at (x, y) in the control's
    // coordinates. Returning *this lets calls chain in painting order, so a later picture covers
    // an earlier one, for example a shadow first and then the button over it.
    Expected& draw (const Image& picture, int x, int y, float opacity = 1.0f)
    {
        g.setOpacity (opacity);
        g.drawImageAt (picture, x, y);
        return *this;
    }

    Image image;
    Graphics g;
};

// The tolerance of 1 passed to samePixel absorbs rounding from blending at partial opacity. The
// loops run over a's size only, so the bounds comparison at the end is what catches two images of
// different sizes.
bool sameImage (const Image& a, const Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! tarnel::test::samePixel (a.getPixelAt (x, y), b.getPixelAt (x, y), 1))
                return false;

    return a.getBounds() == b.getBounds();
}
} // namespace

// While active, the first two clicks toggle the button on and then off. The third click, made
// while inactive, still fires onClick but leaves the state off, so heard is {true, false, false};
// after reactivation, one click turns it on.
TEST (SingleButton, ActiveClickTogglesAndInactiveClickOnlyReports)
{
    SingleButton button;
    std::vector<bool> heard;
    button.onClick = [&] { heard.push_back (button.getToggleState()); };

    click (button);
    click (button);
    button.setButtonActive (false);
    click (button);

    EXPECT_EQ (heard, (std::vector<bool> { true, false, false }));
    EXPECT_FALSE (button.getToggleState());

    button.setButtonActive (true);
    click (button);
    EXPECT_TRUE (button.getToggleState());
}

TEST (SingleButton, SetButtonActiveRepaintsOnlyWhenTheFlagChanges)
{
    SingleButton button;
    button.setVisible (true);
    // setCachedComponentImage takes ownership of the counter in JUCE, so it is not deleted here.
    // The button is made visible first because JUCE drops repaints of an invisible component.
    auto* counter = new RepaintCounter;
    button.setCachedComponentImage (counter);
    const auto before = counter->repaints;

    // Setting the flag to the value it already has must not repaint. True to true adds 0, the two
    // calls with false add 1, and going back to true adds 1 more.
    button.setButtonActive (true);
    EXPECT_EQ (counter->repaints - before, 0);
    button.setButtonActive (false);
    button.setButtonActive (false);
    EXPECT_EQ (counter->repaints - before, 1);
    button.setButtonActive (true);
    EXPECT_EQ (counter->repaints - before, 2);
}

TEST (SingleButton, PicturePerStateAndMode)
{
    enum Picture
    {
        released,
        latched,
        pressed
    };
    // One row per state: active, on and down select the picture index and whether a shadow lies
    // under it, and opacity is what the picture is drawn at.
    struct Case
    {
        bool active, on, down;
        int picture;
        bool shadow;
        float opacity;
    };
    // Read from the rows: active, on and up shows released over the shadow; active and off shows
    // latched with no shadow. Any active button held down shows pressed. An inactive button shows
    // released at half opacity, with no shadow, whether on, off, up or down.
    const Case cases[] = {
        { true, true, false, released, true, 1.0f },   { true, false, false, latched, false, 1.0f },
        { true, true, true, pressed, false, 1.0f },    { true, false, true, pressed, false, 1.0f },
        { false, true, false, released, false, 0.5f }, { false, false, true, released, false, 0.5f },
    };

    // Every row is checked under each of the three modes, each time with a fresh button so no
    // state carries over. The picture comes from images[mode] and is drawn at x 5; the shadow is
    // drawn at the origin.
    for (int mode = 0; mode < 3; ++mode)
    {
        for (const auto& c : cases)
        {
            SingleButton button;
            button.compMode = mode;
            button.setToggleState (c.on, dontSendNotification);
            button.setButtonActive (c.active);
            // setState gives the button the held-down look directly, with no mouse involved.
            button.setState (c.down ? Button::buttonDown : Button::buttonNormal);

            Expected expected (button.getLocalBounds());

            if (c.shadow)
                expected.draw (button.shadowImage, 0, 0);

            expected.draw (button.images[(size_t)mode][(size_t)c.picture], 5, 0, c.opacity);

            EXPECT_TRUE (sameImage (render (button), expected.image))
                << "mode " << mode << " active " << c.active << " on " << c.on << " down " << c.down;
        }
    }
}

// Mode 3 has no entry among the skins drawn for modes 0 to 2, so only the shadow of the button,
// which is on, is expected.
TEST (SingleButton, ModeOutsideTheSkinsDrawsOnlyTheShadow)
{
    SingleButton button;
    button.compMode = 3;
    button.setToggleState (true, dontSendNotification);

    Expected expected (button.getLocalBounds());
    expected.draw (button.shadowImage, 0, 0);
    EXPECT_TRUE (sameImage (render (button), expected.image));
}

TEST (RatioButton, ClickSequenceReportsEachNewPositionOnce)
{
    // Positions from the top: 0, 1, 2, 3 stand for the values 0, 3, 2, 1.
    struct Step
    {
        int position;
        std::vector<float> heard;
    };
    const Step steps[] = {
        { 2, { 2.0f } }, { 2, { 2.0f } }, // the position already on reports once and stays
        { 1, { 3.0f } }, { 3, { 1.0f } }, { 0, { 0.0f } },
    };

    RatioButton ratio;
    // A new ratio control reads 0, the value of the top position.
    EXPECT_EQ (ratio.getValue(), 0.0f);
    std::vector<float> heard;
    ratio.onChange = [&] { heard.push_back (ratio.getValue()); };

    for (const auto& step : steps)
    {
        heard.clear();
        click (ratio.buttons[(size_t)step.position]);
        EXPECT_EQ (heard, step.heard) << "click on position " << step.position;

        // The positions act as radio buttons. All four are checked after every click, so a
        // position wrongly left on would fail.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (ratio.buttons[(size_t)i].getToggleState(), i == step.position);
    }
}

// With every position off, getValue returns 1, the value of the bottom position. Setting position
// 2 on without notification makes the value 2, and position 0 stays off.
TEST (RatioButton, NoPositionOnReadsAsTheBottomStep)
{
    RatioButton ratio;
    ratio.buttons[0].setToggleState (false, dontSendNotification);
    EXPECT_EQ (ratio.getValue(), 1.0f);

    ratio.buttons[2].setToggleState (true, dontSendNotification);
    EXPECT_EQ (ratio.getValue(), 2.0f);
    EXPECT_FALSE (ratio.buttons[0].getToggleState());
}

// Position 1 is on and shows skin[1] with no shadow in every mode. In mode 0, the shadows lie
// behind the positions that are off, at y 0, 60 and 90. In the other modes the top button is
// hidden, and the expected image shows skin[0] at half opacity in its place, with half-strength
// shadows. Positions are 30 pixels apart.
TEST (RatioButton, ShowsPicturesAndShadowsOfItsMode)
{
    RatioButton ratio;
    ratio.buttons[1].setToggleState (true, dontSendNotification);

    for (int mode = 0; mode < 3; ++mode)
    {
        ratio.compMode = mode;
        ratio.buttons[0].setVisible (mode == 0);
        const auto& skin = ratio.buttons[0].images[(size_t)mode];

        Expected expected (ratio.getLocalBounds());

        if (mode == 0)
        {
            expected.draw (ratio.shadowImage, 0, 0).draw (ratio.shadowImage, 0, 60).draw (ratio.shadowImage, 0, 90);
            expected.draw (skin[0], 5, 0);
        }
        else
        {
            // A greyed stand-in for the top position, and the shadows below at half strength.
            expected.draw (skin[0], 5, 0, 0.5f).draw (ratio.shadowImage, 0, 60, 0.5f).draw (ratio.shadowImage, 0, 90, 0.5f);
        }

        expected.draw (skin[1], 5, 30, 1.0f).draw (skin[0], 5, 60).draw (skin[0], 5, 90);
        EXPECT_TRUE (sameImage (render (ratio), expected.image)) << "mode " << mode;
    }
}

// Clicking position 1 turns the first position off. A second click on it still reports once, with
// nothing changed. Clicking position 0 turns the first position back on.
TEST (DoubleSelector, ClicksReportTheFinalPositionOnce)
{
    DoubleSelector selector;
    std::vector<bool> firstOn;
    selector.onChange = [&] { firstOn.push_back (selector.buttons[0].getToggleState()); };

    click (selector.buttons[1]);
    click (selector.buttons[1]);
    click (selector.buttons[0]);

    EXPECT_EQ (firstOn, (std::vector<bool> { false, false, true }));
}

// In its starting state the first position is on. The shadow lies behind the second position: the
// shadow is at x 30 and that position's picture, skin[0], at x 35. The first position shows
// skin[1] at x 5.
TEST (DoubleSelector, ShadowsStandBehindThePositionsThatAreOff)
{
    DoubleSelector selector;
    selector.compMode = 2;
    const auto& skin = selector.buttons[0].images[2];

    Expected expected (selector.getLocalBounds());
    expected.draw (selector.shadowImage, 30, 0).draw (skin[1], 5, 0).draw (skin[0], 35, 0);
    EXPECT_TRUE (sameImage (render (selector), expected.image));
}

// The positions combine into one value: the first alone gives 1, both give 3, the second alone
// gives 2 and none gives 0. So position 0 adds 1 and position 1 adds 2, as the steps trace.
TEST (ClipEngage, PositionsToggleIndependentlyIntoOneValue)
{
    struct Step
    {
        int position;
        float value;
    };
    const Step steps[] = { { 0, 1.0f }, { 1, 3.0f }, { 0, 2.0f }, { 1, 0.0f } };

    ClipEngage clip;
    EXPECT_EQ (clip.getValue(), 0.0f);
    std::vector<float> heard;
    clip.onChange = [&] { heard.push_back (clip.getValue()); };

    for (const auto& step : steps)
    {
        heard.clear();
        click (clip.buttons[(size_t)step.position]);
        EXPECT_EQ (heard, std::vector<float> { step.value }) << "click on position " << step.position;
    }
}

// With position 0 on and position 1 off, the shadow at x 50 lies behind position 1, which is
// placed at x 55. Holding position 1 down swaps its picture for skin[2] while it stays off, and
// its shadow stays.
TEST (ClipEngage, ShadowsStandBehindThePositionsThatAreOff)
{
    ClipEngage clip;
    clip.compMode = 1;
    clip.buttons[0].setToggleState (true, dontSendNotification);
    const auto& skin = clip.buttons[0].images[1];

    Expected expected (clip.getLocalBounds());
    expected.draw (clip.shadowImage, 50, 0).draw (skin[1], 5, 0).draw (skin[0], 55, 0);
    EXPECT_TRUE (sameImage (render (clip), expected.image));

    clip.buttons[1].setState (Button::buttonDown);
    Expected pressed (clip.getLocalBounds());
    pressed.draw (clip.shadowImage, 50, 0).draw (skin[1], 5, 0).draw (skin[2], 55, 0);
    EXPECT_TRUE (sameImage (render (clip), pressed.image));
}

// The ratio positions start at x 5, lie 30 pixels apart and take the size of the first picture of
// mode 0. The second position of the other two controls is placed at 35 and 55. The names checked
// are those of the first position of each control.
TEST (Selectors, PositionsTakeTheirPlacesAndThePictureSize)
{
    RatioButton ratio;
    DoubleSelector selector;
    ClipEngage clip;
    const auto& first = ratio.buttons[0].images[0][0];

    EXPECT_EQ (ratio.getBounds(), Rectangle<int> (0, 0, 40, 130));
    EXPECT_EQ (selector.getBounds(), Rectangle<int> (0, 0, 70, 40));
    EXPECT_EQ (clip.getBounds(), Rectangle<int> (0, 0, 90, 40));

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (ratio.buttons[(size_t)i].getBounds(), Rectangle<int> (5, 30 * i, first.getWidth(), first.getHeight()));

    EXPECT_EQ (selector.buttons[1].getPosition(), Point<int> (35, 0));
    EXPECT_EQ (clip.buttons[1].getPosition(), Point<int> (55, 0));
    EXPECT_EQ (ratio.buttons[0].getName(), "ratioButton");
    EXPECT_EQ (selector.buttons[0].getName(), "doubleSelector");
    EXPECT_EQ (clip.buttons[0].getName(), "clipEngage");
}
