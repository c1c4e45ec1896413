/*
 * Snapshots components into images and measures the results for tests. render captures a component
 * with its children at scale 1. inkBounds and centreColour then read pixels of such an image. The
 * path helpers supply fixed-size filled shapes, which standInMenuArtwork puts in every icon slot
 * of the menu artwork.
 */
#include "support/ComponentImages.h"

namespace tarnel::test
{
juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Scans every pixel row by row and grows a rectangle over each one with nonzero alpha. For
// example, opaque pixels at (3,4) and (5,2) give the rectangle (3,2,3,3).
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    bool found = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                // The first opaque pixel seeds the bounds, so the union never starts from the
                // default rectangle.
                bounds = found ? bounds.getUnion (pixel) : pixel;
                found = true;
            }
    return bounds;
}

juce::Colour centreColour (const juce::Image& image)
{
    // Integer halves: for a 5 x 4 image this reads the pixel at (2,2).
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}

juce::Path squareIcon()
{
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    return path;
}

juce::Path wideIcon()
{
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, 20.0f, 10.0f);
    return path;
}

juce::KvMainMenu::Artwork standInMenuArtwork()
{
    juce::KvMainMenu::Artwork artwork;
    // Every icon slot gets its own copy of the same 10 x 10 square.
    artwork.menuIcon = artwork.undoIcon = artwork.redoIcon = artwork.usbIcon = squareIcon();
    artwork.previousArrow = artwork.nextArrow = squareIcon();
    return artwork;
}
} // namespace tarnel::test
