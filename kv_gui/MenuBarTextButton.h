#pragma once

#include "kv_gui/MenuBarButton.h"

namespace juce
{
// A menu-bar button that shows a short text, fitted into the button on one line.
class MenuBarTextButton : public MenuBarButton
{
public:
    static constexpr float defaultFontHeight = 14.0f;

    // Bold text; the menu bar hands in the product's bold typeface.
    explicit MenuBarTextButton (Typeface::Ptr typeface = nullptr);

    void setText (const String& newText);
    const String& getText() const noexcept { return text; }

    // The text's height.
    void setContentHeight (float height) override;
    // The text's width at that height, rounded up to whole pixels.
    int getContentWidthForHeight (float height) override;

    const Font& getFont() const noexcept { return font; }

protected:
    void paintButton (Graphics& g, bool highlighted, bool down) override;
    void resized() override;

private:
    Font font;
    String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBarTextButton)
};
} // namespace juce
