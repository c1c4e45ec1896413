#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The maker's logo, filled in one colour, centred and as large as fits with its proportions kept.
class KvLogoComponent : public Component
{
public:
    KvLogoComponent();
    ~KvLogoComponent() override;

    void paint (Graphics& g) override;
    void resized() override;

    Path logoPath;             // loaded from the embedded path data; empty if unreadable
    Colour fillColour;         // transparent until the owner sets it
    AffineTransform transform; // fits logoPath into the component, set by resized
};
} // namespace juce
