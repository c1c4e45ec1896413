#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A title over a row of flat text buttons, one per option. With two or more options it is a radio
// selector; with one it is a plain on/off toggle. Its options can be replaced while it is shown,
// keeping the selection. It knows nothing of parameters: the settings bar installs the callback, reads
// the state and puts values on it without notification.
class SettingsSelector : public juce::Component, private juce::AsyncUpdater
{
public:
    class InnerButton : public juce::Button
    {
    public:
        InnerButton (SettingsSelector& ownerToUse, const juce::String& textToUse);
        ~InnerButton() override;

        void resized() override;
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        SettingsSelector& owner;
        juce::String text;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerButton)
    };

    SettingsSelector (const juce::String& titleToUse, const juce::StringArray& options);
    ~SettingsSelector() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Replaces the option buttons. The selected index carries over while the new list has a button
    // for it; a single toggle stays on when anything was selected. Safe to call from inside onChange:
    // the button whose click is still running is taken off the screen at once and deleted afterwards.
    void changeSelectOptions (const juce::StringArray& options);

    // No buttons: 0. One: 1 when on. Several: the highest index that is on, 0 when none is.
    float getValue() const;

    // Runs once per click, with the clicked option's new state in place; a radio click never reports
    // the moment in which no option is on.
    std::function<void()> onChange;
    juce::OwnedArray<InnerButton> buttons;
    juce::String title;

private:
    void buttonClicked (const InnerButton& button);
    void handleAsyncUpdate() override;

    juce::OwnedArray<InnerButton> retiredButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsSelector)
};
