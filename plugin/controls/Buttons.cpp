/*
 * Implements the skinned switches. Every position loads the button skin table and draws the
 * picture for its state from the row of the current compressor mode. The selectors add their
 * positions as children, send each click through positionClicked to onChange and, in their own
 * paint, draw a shadow behind every position that is off. RatioButton and ClipEngage turn their
 * positions' toggles into one number; DoubleSelector leaves that to the view.
 */
#include "plugin/controls/Buttons.h"

using namespace juce;

namespace
{
// Non-zero ids make radio groups; setUpPositions takes 0 for independent toggles.
constexpr int ratioRadioGroup = 102;
constexpr int doubleSelectorRadioGroup = 103;

// The picture of one state in one skin row; an empty image for a mode outside the skins.
const Image& pictureOf (const ButtonSkin& skin, int mode, int picture)
{
    // A static empty image, because the function returns a reference that must outlive the call.
    static const Image none;

    if (! isPositiveAndBelow (mode, Skins::numModes))
        return none;

    // The picture number is not range-checked; callers pass the Skins picture constants.
    return skin[static_cast<size_t> (mode)][static_cast<size_t> (picture)];
}

void drawPicture (Graphics& g, const Image& picture, int x, int y)
{
    // An image that failed to load is skipped, so a missing picture leaves its place empty.
    if (picture.isValid())
        g.drawImageAt (picture, x, y);
}
} // namespace

//==============================================================================
SingleButton::SingleButton()
    : Button ("button")
{
    // Every button keeps its own copy of the skin table; compMode picks the row when painting.
    loadButtonSkin (images);
    shadowImage = Skins::buttonShadow();
    setClickingTogglesState (true);
    setSize (40, 40);
}

SingleButton::~SingleButton() = default;

void SingleButton::paintButton (Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    // Inactive wins over every state: the released picture at half opacity, with no shadow.
    if (! active)
    {
        g.setOpacity (0.5f);
        drawPicture (g, pictureOf (images, compMode, Skins::released), 5, 0);
    }
    else if (shouldDrawButtonAsDown)
    {
        drawPicture (g, pictureOf (images, compMode, Skins::pressed), 5, 0);
    }
    else if (getToggleState())
    {
        // On is drawn as the released picture over the shadow, and off below as latched, matching
        // the inverted mapping the views use.
        drawPicture (g, shadowImage, 0, 0);
        drawPicture (g, pictureOf (images, compMode, Skins::released), 5, 0);
    }
    else
    {
        drawPicture (g, pictureOf (images, compMode, Skins::latched), 5, 0);
    }
}

void SingleButton::setButtonActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;
    // With toggling off, a click while inactive leaves the state unchanged.
    setClickingTogglesState (active);
    repaint();
}

//==============================================================================
SelectorPosition::SelectorPosition (const String& buttonName, const int& ownerCompMode)
    : Button (buttonName),
      compMode (ownerCompMode)
{
    loadButtonSkin (images);
    setClickingTogglesState (true);

    // The size comes from mode 0's first picture; if the skin did not load, the position is 0 by
    // 0.
    const auto& first = images[0][0];
    setSize (first.isValid() ? first.getWidth() : 0, first.isValid() ? first.getHeight() : 0);
}

SelectorPosition::~SelectorPosition() = default;

void SelectorPosition::paintButton (Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto picture = shouldDrawButtonAsDown ? Skins::pressed : (getToggleState() ? Skins::latched : Skins::released);
    drawPicture (g, pictureOf (images, compMode, picture), 0, 0);
}

//==============================================================================
SelectorBase::~SelectorBase() = default;

void SelectorBase::setUpPositions (Array<SelectorPosition*> positions, int radioGroup)
{
    // isRadioGroup is what positionClicked uses to tell the switch-off click of a moving selection
    // from the one that reports.
    positionList = positions;
    isRadioGroup = radioGroup != 0;

    for (auto* position : positionList)
    {
        addAndMakeVisible (position);

        if (isRadioGroup)
            position->setRadioGroupId (radioGroup);

        // The positions are members of the derived selector, so the pointers captured here live
        // exactly as long as this selector does.
        position->onClick = [this, position] { positionClicked (*position); };
    }

    // Starts a radio selector with its first position on, without notification, so onChange does
    // not fire during construction.
    if (isRadioGroup && ! positionList.isEmpty())
        positionList.getFirst()->setToggleState (true, dontSendNotification);

    shadowImage = Skins::buttonShadow();
}

void SelectorBase::positionClicked (const SelectorPosition& position)
{
    // Moving a radio selection first switches the old position off with its own click; only the
    // click that leaves a position on reports.
    const auto reports = ! isRadioGroup || position.getToggleState();
    // onChange may delete this selector, so the repaint below runs only if it still exists.
    SafePointer<SelectorBase> self (this);

    if (reports && onChange)
        onChange();

    if (self != nullptr)
        self->repaint();
}

void SelectorBase::paintShadows (Graphics& g, const std::vector<Point<int>>& places, int firstPosition) const
{
    // Stops at the shorter of the positions and the places; firstPosition lets RatioButton skip
    // its hidden top position.
    for (int i = firstPosition; i < positionList.size() && i < static_cast<int> (places.size()); ++i)
        if (! positionList[i]->getToggleState())
            drawPicture (g, shadowImage, places[(size_t)i].x, places[(size_t)i].y);
}

//==============================================================================
RatioButton::InnerButton::InnerButton (RatioButton& ownerToUse)
    : SelectorPosition ("ratioButton", ownerToUse.compMode),
      owner (ownerToUse)
{
}

RatioButton::RatioButton()
    : buttons { { InnerButton (*this), InnerButton (*this), InnerButton (*this), InnerButton (*this) } }
{
    setUpPositions ({ &buttons[0], &buttons[1], &buttons[2], &buttons[3] }, ratioRadioGroup);
    setSize (40, 130);
}

RatioButton::~RatioButton() = default;

void RatioButton::paint (Graphics& g)
{
    // Shadows sit at x 0, every 30 pixels down; the positions are set 5 pixels to the right of
    // them in resized.
    static const std::vector<Point<int>> shadowPlaces { { 0, 0 }, { 0, 30 }, { 0, 60 }, { 0, 90 } };

    if (buttons[0].isVisible())
    {
        paintShadows (g, shadowPlaces, 0);
        return;
    }

    // The greyed stand-in for the hidden top position; the half opacity stays for the shadows below.
    g.setOpacity (0.5f);
    // Drawn straight on the selector, since the hidden top position paints nothing itself.
    drawPicture (g, pictureOf (buttons[0].images, compMode, Skins::released), 5, 0);
    paintShadows (g, shadowPlaces, 1);
}

void RatioButton::resized()
{
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i].setTopLeftPosition (5, 30 * static_cast<int> (i));
}

float RatioButton::getValue() const
{
    if (buttons[0].getToggleState())
        return 0.0f;

    if (buttons[1].getToggleState())
        return 3.0f;

    if (buttons[2].getToggleState())
        return 2.0f;

    return 1.0f;
}

//==============================================================================
DoubleSelector::InnerButton::InnerButton (DoubleSelector& ownerToUse)
    : SelectorPosition ("doubleSelector", ownerToUse.compMode),
      owner (ownerToUse)
{
}

DoubleSelector::DoubleSelector()
    : buttons { { InnerButton (*this), InnerButton (*this) } }
{
    setUpPositions ({ &buttons[0], &buttons[1] }, doubleSelectorRadioGroup);
    setSize (70, 40);
}

DoubleSelector::~DoubleSelector() = default;

void DoubleSelector::paint (Graphics& g)
{
    // Shadows at x 0 and 30, each 5 pixels left of the positions placed in resized.
    paintShadows (g, { { 0, 0 }, { 30, 0 } }, 0);
}

void DoubleSelector::resized()
{
    buttons[0].setTopLeftPosition (5, 0);
    buttons[1].setTopLeftPosition (35, 0);
}

//==============================================================================
ClipEngage::InnerButton::InnerButton (ClipEngage& ownerToUse)
    : SelectorPosition ("clipEngage", ownerToUse.compMode),
      owner (ownerToUse)
{
}

ClipEngage::ClipEngage()
    : buttons { { InnerButton (*this), InnerButton (*this) } }
{
    // Radio group 0, so each position toggles on its own and every click reports.
    setUpPositions ({ &buttons[0], &buttons[1] }, 0);
    setSize (90, 40);
}

ClipEngage::~ClipEngage() = default;

void ClipEngage::paint (Graphics& g)
{
    paintShadows (g, { { 0, 0 }, { 50, 0 } }, 0);
}

void ClipEngage::resized()
{
    buttons[0].setTopLeftPosition (5, 0);
    buttons[1].setTopLeftPosition (55, 0);
}

float ClipEngage::getValue() const
{
    // For example, only the second position on gives 2, and both on give 3.
    return (buttons[0].getToggleState() ? 1.0f : 0.0f) + (buttons[1].getToggleState() ? 2.0f : 0.0f);
}
