/*
 * Implements the titled option row. changeSelectOptions builds InnerButtons that toggle on click,
 * groups them as radios when there are two or more, and carries the previous getValue over to the
 * new set. Replaced buttons are hidden at once and deleted later from handleAsyncUpdate, because
 * one of them may still be running its click. Each click goes through buttonClicked, which calls
 * onChange only when the click leaves an option on. resized splits the bottom half among the
 * buttons, and paint draws the title in the top half.
 */
#include "plugin/controls/SettingsSelector.h"

using namespace juce;

namespace
{
// A shared nonzero radio group id makes JUCE switch off the other buttons of this selector when
// one turns on.
constexpr int selectorRadioGroup = 109;
}

//==============================================================================
SettingsSelector::InnerButton::InnerButton (SettingsSelector& ownerToUse, const String& textToUse)
    : Button ("doubleSelector"),
      owner (ownerToUse),
      text (textToUse)
{
    setClickingTogglesState (true);
}

SettingsSelector::InnerButton::~InnerButton() = default;

void SettingsSelector::InnerButton::resized()
{
    repaint();
}

void SettingsSelector::InnerButton::paintButton (Graphics& g, bool, bool)
{
    const auto on = getToggleState();
    // An option that is on gets a darker backing and full white text; one that is off gets a
    // lighter backing and half-transparent text.
    g.fillAll (Colour (on ? 0xCC000000 : 0x66000000));
    g.setColour (on ? Colours::white : Colours::white.withAlpha (static_cast<uint8> (0x80)));
    g.setFont (Font (0.6f * static_cast<float> (getHeight())));
    g.drawFittedText (text, getLocalBounds(), Justification::centred, 1);
}

//==============================================================================
SettingsSelector::SettingsSelector (const String& titleToUse, const StringArray& options)
    : title (titleToUse)
{
    changeSelectOptions (options);
}

SettingsSelector::~SettingsSelector()
{
    // Stops a pending handleAsyncUpdate from running on a destroyed selector; any retired buttons
    // are still deleted with retiredButtons.
    cancelPendingUpdate();
}

float SettingsSelector::getValue() const
{
    if (buttons.isEmpty())
        return 0.0f;

    if (buttons.size() == 1)
        return buttons[0]->getToggleState() ? 1.0f : 0.0f;

    // Counts down, so the highest index that is on wins.
    for (int i = buttons.size(); --i >= 0;)
        if (buttons[i]->getToggleState())
            return static_cast<float> (i);

    return 0.0f;
}

void SettingsSelector::changeSelectOptions (const StringArray& options)
{
    // Read before the old buttons go, since the carry-over below needs their state.
    const auto previous = getValue();

    // A click on one of these buttons may still be running (the settings bar changes the channel
    // options from inside onChange), so they leave the screen now and are deleted from the message loop.
    while (! buttons.isEmpty())
    {
        auto* old = buttons.removeAndReturn (buttons.size() - 1);
        removeChildComponent (old);
        old->setVisible (false);
        retiredButtons.add (old);
        // Repeated triggers collapse into one callback, which runs after the current click has
        // returned.
        triggerAsyncUpdate();
    }

    const auto isToggle = options.size() == 1;

    for (const auto& option : options)
    {
        auto* button = buttons.add (new InnerButton (*this, option));
        addAndMakeVisible (button);

        if (! isToggle)
            button->setRadioGroupId (selectorRadioGroup);

        // The raw pointer stays valid because this button lives in buttons until it is retired,
        // and retired buttons are no longer shown.
        button->onClick = [this, button] { buttonClicked (*button); };
    }

    // The default for a radio set: the first option is on unless the carry-over below picks
    // another.
    if (! isToggle && ! buttons.isEmpty())
        buttons[0]->setToggleState (true, dontSendNotification);

    if (buttons.size() < 2)
    {
        // OwnedArray's operator[] gives nullptr for an empty list, so no options skips this.
        // Example: a previous radio index of 2 leaves the toggle on, and index 0 leaves it off.
        if (auto* single = buttons[0])
            single->setToggleState (previous > 0.0f, dontSendNotification);
    }
    else
    {
        // Example: a previous 2 with three new options turns only button 2 on; a previous 5 with
        // three options skips this and keeps button 0 on.
        const auto k = static_cast<int> (previous);

        if (k <= buttons.size())
            for (int i = 0; i < buttons.size(); ++i)
                buttons[i]->setToggleState (i == k, dontSendNotification);
    }

    repaint();
    // Lays out the new buttons, which have no bounds until now.
    resized();
    repaint();
}

void SettingsSelector::buttonClicked (const InnerButton& button)
{
    // Moving a radio selection first switches the old option off with its own click; only the click
    // that leaves an option on reports.
    const auto reports = button.getRadioGroupId() == 0 || button.getToggleState();
    // onChange may change or delete this selector, so the repaint runs only if it still exists.
    SafePointer<SettingsSelector> self (this);

    if (reports && onChange)
        onChange();

    if (self != nullptr)
        self->repaint();
}

void SettingsSelector::handleAsyncUpdate()
{
    // Runs from the message loop after the click that replaced the options has finished, so the
    // button it came from is no longer in use.
    retiredButtons.clear();
}

void SettingsSelector::resized()
{
    const auto n = buttons.size();

    if (n == 0)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    // Gives 1 px gaps with a 1 px margin on the left. Example: a width of 100 with three buttons
    // gives bw = 96 / 3 = 32 at x 1, 34 and 67, so the last one ends at 99.
    const auto bw = (w - n - 1) / n;

    for (int i = 0; i < n; ++i)
        buttons[i]->setBounds (1 + i * (bw + 1), h / 2, bw, h / 2);
}

void SettingsSelector::paint (Graphics& g)
{
    g.setFont (Font (0.3f * static_cast<float> (getHeight())));
    g.setColour (Colours::white);
    g.drawFittedText (title, 0, 0, getWidth(), getHeight() / 2, Justification::centred, 1);
}
