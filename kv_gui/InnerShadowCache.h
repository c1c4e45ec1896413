#pragma once

#include "kv_gui/DevicePixelLayer.h"
#include "kv_gui/FigmaShadow.h"

namespace juce
{
// Paints an inner shadow from a mask blurred once for its shape: the blur depends only on the
// path and the shadow, not on the content under it, the clip or the scale it is drawn at, so a
// component that repaints often draws the kept mask and blurs again only when either changes.
// The kept mask is already in the shadow's colour, and is drawn from pixels kept at the screen's own
// resolution, whose empty middle a paint leaves out, so it blends only the band along the shape's
// edges where the shadow lies. What it draws is what FigmaShadow::drawInnerShadowForPath draws, to
// a level in a pixel. Message thread only.
class InnerShadowCache
{
public:
    void draw (Graphics& g, const Path& path, const FigmaShadow& shadow);

    // The shadow inside the whole area of a component that fills all of itself. On the screen such a
    // component covers every pixel its bounds touch, so the shadow's edges are put on the edges of
    // those pixels: within them, a first row or column only partly inside the area would stay
    // partly unshadowed and read brighter than the one next to it.
    void drawInside (Graphics& g, Rectangle<int> area, const FigmaShadow& shadow);

    // The area grown to the edges of the screen pixels it touches under the context's transform, in
    // the area's own units: the same for every repaint of the same pixels.
    static Rectangle<float> outlineOnPixels (Rectangle<int> area, const AffineTransform& device);

private:
    void makeMask (const Path& path, const FigmaShadow& shadow);

    bool made = false;
    Path maskPath;
    FigmaShadow maskShadow;
    Image shade; // the shadow's colour, its alpha the blurred mask
    Rectangle<int> maskArea;
    DevicePixelLayer onScreen;
};
} // namespace juce
