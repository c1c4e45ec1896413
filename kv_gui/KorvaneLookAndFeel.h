#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The editor's look: the framework's V4 look with our menu and button colours, and every text in
// the embedded Lato Regular, whatever family or style a font asks for.
class KorvaneLookAndFeel : public LookAndFeel_V4
{
public:
    static constexpr uint32 popupMenuBackground = 0xFF36383D;
    static constexpr uint32 popupMenuHighlight = 0xFF252629;
    static constexpr uint32 textButtonBackground = 0xFF252629;

    KorvaneLookAndFeel();
    ~KorvaneLookAndFeel() override;

    Typeface::Ptr getTypefaceForFont (const Font& font) override;

    // The embedded fonts as new typefaces: Regular for all text, Bold for the menu-bar buttons.
    static Typeface::Ptr createLatoRegular();
    static Typeface::Ptr createLatoBold();

private:
    Typeface::Ptr latoRegular;

    JUCE_DECLARE_NON_COPYABLE (KorvaneLookAndFeel)
};
} // namespace juce
