/*
 * resized works out the fitting transform once per size; paint only fills the kept path through
 * it, in the fill colour.
 */
#include "kv_gui/KvLogoComponent.h"

#include "kv_gui/KvArtwork.h"

namespace juce
{
KvLogoComponent::KvLogoComponent()
    : logoPath (KvArtwork::logo())
{
}

KvLogoComponent::~KvLogoComponent() = default;

void KvLogoComponent::paint (Graphics& g)
{
    g.setColour (fillColour);
    g.fillPath (logoPath, transform);
}

void KvLogoComponent::resized()
{
    const auto b = logoPath.getBounds();
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    if (b.getHeight() <= 0.0f || w <= 0.0f || h <= 0.0f || b.getWidth() <= 0.0f)
    {
        transform = {};
    }
    else
    {
        // Takes the scale of the tighter side: a 200 by 100 path in a 300 by 300 box scales by 300
        // / 200 = 1.5.
        const float scale = (b.getHeight() / b.getWidth() > h / w) ? h / b.getHeight() : w / b.getWidth();
        transform = AffineTransform::translation (-b.getCentreX(), -b.getCentreY()).scaled (scale).translated (w / 2.0f, h / 2.0f);
    }
    repaint();
}
} // namespace juce
