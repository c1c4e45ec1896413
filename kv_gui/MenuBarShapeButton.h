#pragma once

#include "kv_gui/MenuBarButton.h"

namespace juce
{
// A menu-bar button that shows a filled icon path, fitted into the button with its proportions
// kept.
class MenuBarShapeButton : public MenuBarButton
{
public:
    MenuBarShapeButton() = default;

    // A new icon takes the height of the one it replaces; the first one waits for the next
    // resized() or setContentHeight().
    void setShape (const Path& newShape);
    const Path& getShape() const noexcept { return shape; }

    // The icon gets this height, centred in the button.
    void setContentHeight (float height) override;
    int getContentWidthForHeight (float height) override;

    // Where the icon lies in the button when it is not pressed.
    Rectangle<float> getContentArea() const noexcept { return contentArea; }

protected:
    void paintButton (Graphics& g, bool highlighted, bool down) override;
    void resized() override;

private:
    bool hasDrawableShape() const;

    Path shape;
    Rectangle<float> contentArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBarShapeButton)
};
} // namespace juce
