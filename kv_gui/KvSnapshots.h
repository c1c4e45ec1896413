#pragma once

#include "kv_gui/FigmaShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace juce
{
// The grid of the 32 snapshot buttons in two rows of 16, each a small two-digit segment display
// that lights up when its snapshot is the current one. It tells its owner which snapshot the user
// clicked; lighting a button is the owner's job. Message thread only.
class KvSnapshots : public Component
{
public:
    static constexpr int numSnapshots = 32;
    static constexpr int radioGroupId = 897132;

    class SnapshotNumber : public Button
    {
    public:
        explicit SnapshotNumber (int number);

        void resized() override;
        void paintButton (Graphics& g, bool highlighted, bool down) override;

        int getNumber() const noexcept { return number; }
        // Where the digits are drawn, in the button's own coordinates.
        void setDigitArea (Rectangle<float> area);
        Rectangle<float> getDigitArea() const noexcept { return digitArea; }

    private:
        void buildSegments();

        int number;
        Path allSegments;
        Path litSegments;
        AffineTransform digitTransform;
        Rectangle<float> digitArea;
        FigmaShadow innerShadow;
        Colour panelColour { 0xFF111111 };
        Colour litColour { 0xFFF32426 };
    };

    KvSnapshots();

    void paint (Graphics& g) override;
    void resized() override;

    // 0-based.
    SnapshotNumber& getButton (int index) { return *snapButtons[static_cast<size_t> (index)]; }

    // The 0-based index of a button the user latched by a click, also the one already lit.
    std::function<void (int)> onSnapshotSelected;

    const Colour backgroundColour { 0xFF1D1C1C };

private:
    std::array<std::unique_ptr<SnapshotNumber>, numSnapshots> snapButtons;
};
} // namespace juce
