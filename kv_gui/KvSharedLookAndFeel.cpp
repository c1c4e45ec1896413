#include "kv_gui/KvSharedLookAndFeel.h"

namespace juce
{
KvSharedLookAndFeel::Holder::Holder()
{
    LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // Typefaces cached under the previous default would keep serving texts in another font.
    Typeface::clearTypefaceCache();
}

KvSharedLookAndFeel::Holder::~Holder()
{
    // An open menu paints with the default look-and-feel: close it before that goes.
    PopupMenu::dismissAllActiveMenus();
    if (&LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        LookAndFeel::setDefaultLookAndFeel (nullptr);
    Typeface::clearTypefaceCache();
}
} // namespace juce
