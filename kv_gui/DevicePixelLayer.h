#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce
{
// Keeps what a painter draws into an area, rendered once at the pixels of the screen it is drawn
// on, and draws it again as a plain copy of those pixels. A component drawn at a scale other than
// 1 otherwise pays for the scaling of every image and shape on every repaint. The kept pixels are
// exactly what the painter would have drawn there, and are drawn through the same clip, so the
// result is the painter's own to a level in a pixel. They are rendered again when the scale or the
// position within a pixel changes, or after invalidate(). Message thread only.
class DevicePixelLayer
{
public:
    // paintContent draws in the caller's own coordinates; it runs only when the kept pixels are
    // made again, or every time when the graphics context is not one whose pixels can be kept.
    void draw (Graphics& g, Rectangle<int> area, const std::function<void (Graphics&)>& paintContent);

    void invalidate() { pixels = {}; }

    // The transform from a graphics context's coordinates to its pixels, when the framework's
    // software renderer draws them; false for any other kind of context.
    static bool deviceTransformOf (Graphics& g, AffineTransform& transform);

private:
    Image pixels;
    Rectangle<int> keptArea;
    Rectangle<int> drawnArea;      // within pixels
    Rectangle<int> emptyMiddle;    // within pixels
    AffineTransform keptTransform; // the device transform, less the whole pixels of its offset
};
} // namespace juce
