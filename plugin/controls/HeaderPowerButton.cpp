/*
 * Renders the power toggle's three layers into images each time the button is laid out and
 * composites them when painting. resized derives every size from the height: a drop shadow, three
 * metal rings, a dark outline and a cap go into bodyImage, the red light into lightImage and a
 * dark vignette over the inner ring into shadeImage. fillConicalGradient turns a gradient's lookup
 * table into a disc by the angle of each pixel around the centre, with conicalTableIndex mapping
 * that angle to a table entry. paintButton draws the body always and adds the light and the
 * vignette while pressed or on.
 */
#include "plugin/controls/HeaderPowerButton.h"

#include <cmath>
#include <cstring>

using namespace juce;

namespace
{
// Rounds to the nearest whole number, halves away from zero.
int nearest (float x)
{
    return static_cast<int> (std::round (x));
}

// The gradient is used only through its lookup table, so the colour stops, not where the two
// points lie, decide the colours around the ring.
ColourGradient ringGradient (float s, std::initializer_list<std::pair<double, uint32>> stops)
{
    ColourGradient gradient;
    gradient.point1 = { s, 0.0f };
    gradient.point2 = { 0.0f, 0.0f };
    gradient.isRadial = false;

    for (const auto& [position, argb] : stops)
        gradient.addColour (position, Colour (argb));

    return gradient;
}

// Below this height there is no face left to draw (the face size rounds down to zero).
constexpr float smallestDrawableHeight = 3.0f;
} // namespace

HeaderPowerButton::HeaderPowerButton()
    : Button ("button")
{
    setClickingTogglesState (true);
}

HeaderPowerButton::~HeaderPowerButton() = default;

int HeaderPowerButton::conicalTableIndex (float angle, int tableSize)
{
    const auto last = tableSize - 1;
    // Maps the angle from -pi..pi onto 0..last; with 201 entries, angle 0 gives 100, pi gives 200
    // and -pi/2 gives 50.
    const auto position = (angle + 3.1415927f) * 0.15915494f * static_cast<float> (last);
    const auto index = static_cast<int> (std::nearbyint (position));

    // The float arithmetic can land a step past either end of the table.
    return jlimit (0, jmax (0, last), index);
}

void HeaderPowerButton::fillConicalGradient (Graphics& g, const ColourGradient& gradient, float diameter, float areaSize)
{
    const auto n = nearest (diameter);

    // With fewer than two colours there is no table to sample, and a diameter rounding to zero
    // leaves no pixel.
    if (n <= 0 || gradient.getNumColours() < 2)
        return;

    HeapBlock<PixelARGB> table;
    const auto entries = gradient.createLookupTable (AffineTransform(), table);

    // Created cleared; the pixels outside the circle stay transparent and are also clipped away
    // below.
    Image disc (Image::ARGB, n, n, true);
    {
        // Scoped so the pixel access ends before the image is drawn.
        Image::BitmapData pixels (disc, Image::BitmapData::writeOnly);
        const auto half = diameter / 2.0f;

        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                // Image y grows downwards, so the angle, and with it the table, runs clockwise on
                // screen, starting at the left of the centre.
                const auto angle = std::atan2 (static_cast<float> (y) - half, static_cast<float> (x) - half);
                const auto& colour = table[conicalTableIndex (angle, entries)];
                // Table entries are copied as they are into the ARGB image, with no colour
                // conversion.
                std::memcpy (pixels.getPixelPointer (x, y), &colour, sizeof (PixelARGB));
            }
        }
    }

    // Centres the disc in the square; a diameter of 68 in a square of 78 gives an offset of 5.
    const auto o = nearest ((areaSize - diameter) / 2.0f);
    Path circle;
    circle.addEllipse (static_cast<float> (o), static_cast<float> (o), static_cast<float> (n), static_cast<float> (n));
    // The clip stays on g: each ring drawn in resized narrows the body's clip to its own disc.
    g.reduceClipRegion (circle);
    g.drawImageAt (disc, o, o);
}

void HeaderPowerButton::resized()
{
    // Cleared first, so a height too small to draw leaves paintButton with nothing to draw.
    bodyImage = {};
    lightImage = {};
    shadeImage = {};

    const auto h = static_cast<float> (getHeight());

    if (! (h >= smallestDrawableHeight))
        return;

    // Forced even; a height of 78 gives 70.
    const auto s = static_cast<float> (nearest (h * 0.8974359f) & ~1);
    auto d = nearest (s / 70.0f + s);
    // The shadow diameter is made even as well: 71 at s 70 becomes 72.
    d += d & 1;
    const auto c = h / 2.0f;
    const auto size = static_cast<int> (h);

    bodyImage = Image (Image::ARGB, size, size, true);
    lightImage = Image (Image::ARGB, size, size, true);
    shadeImage = Image (Image::ARGB, size, size, true);

    Graphics body (bodyImage);

    // At s 70 the shadow sits 1 pixel right of and 3 pixels below the centre.
    const Point<float> shadowCentre { c + s / 70.0f, c + 3.0f * s / 70.0f };
    ColourGradient dropShadow (Colours::black,
                               shadowCentre,
                               Colours::transparentBlack,
                               shadowCentre.translated (static_cast<float> (d) / 2.0f, 0.0f),
                               true);
    dropShadow.addColour (0.7, Colours::black);
    body.setGradientFill (dropShadow);
    // Drawn before any ring, because each ring clips body to its disc and would cut the shadow
    // off.
    body.fillEllipse (Rectangle<float> (static_cast<float> (d), static_cast<float> (d)).withCentre (shadowCentre));

    const auto r1 = nearest (s * 0.9714286f);
    auto r2 = nearest (s * 0.8f);
    // Each diameter differs from the one outside it by an even number, so the offsets (h -
    // diameter) / 2 are whole pixels and the rings stay concentric; at h 78 the diameters 68, 56
    // and 46 give offsets 5, 11 and 16.
    r2 -= (r1 - r2) & 1;
    auto r3 = nearest (s * 0.6571429f);
    r3 -= (r2 - r3) & 1;

    // Outer ring first: each smaller ring paints over the larger one and narrows the clip further.
    fillConicalGradient (body,
                         ringGradient (s,
                                       { { 0.0, 0xFF6E6464 },
                                         { 0.18, 0xFFD8D2CD },
                                         { 0.32, 0xFFD7CECC },
                                         { 0.5, 0xFF64645F },
                                         { 0.68, 0xFF8F8C87 },
                                         { 0.82, 0xFF928B85 },
                                         { 1.0, 0xFF6E6464 } }),
                         static_cast<float> (r1),
                         h);
    fillConicalGradient (body,
                         ringGradient (s,
                                       { { 0.0, 0xFF6E6464 },
                                         { 0.13, 0xFFBBB4B0 },
                                         { 0.37, 0xFFB4B4B4 },
                                         { 0.5, 0xFF6A6464 },
                                         { 0.63, 0xFFBBB4B0 },
                                         { 0.87, 0xFFB4B4B4 },
                                         { 1.0, 0xFF6E6464 } }),
                         static_cast<float> (r2),
                         h);
    fillConicalGradient (body,
                         ringGradient (s,
                                       { { 0.0, 0xFF6D6364 },
                                         { 0.15, 0xFFBAB4B0 },
                                         { 0.35, 0xFFB4B4B4 },
                                         { 0.5, 0xFF696364 },
                                         { 0.65, 0xFFBBB4AF },
                                         { 0.85, 0xFFB3B4B4 },
                                         { 1.0, 0xFF6E6464 } }),
                         static_cast<float> (r3),
                         h);

    // Body is still clipped to the inner ring's disc, so the part of this outline outside it is
    // cut off; at h 78 it starts at 16.
    const auto e = static_cast<float> (nearest ((h - static_cast<float> (r3)) / 2.0f));
    body.setColour (Colour (0xBF161616));
    body.drawEllipse (e, e, static_cast<float> (r3) + 0.1f * h / 78.0f, static_cast<float> (r3) + 0.1f * h / 78.0f, s * 0.0071428572f);

    auto cd = nearest (s * 0.31428573f);
    // Same parity rule against the inner ring: 22 at s 70, placing the cap at 28.
    cd -= (r3 - cd) & 1;
    const auto capSize = static_cast<float> (cd);
    const auto e2 = (h - capSize) / 2.0f;
    body.setGradientFill (ColourGradient (Colour (0xFF3C3C3C), 0.0f, e2, Colour (0xFF2D2D2D), 0.0f, e2 + capSize, false));
    body.fillEllipse (e2, e2, capSize, capSize);
    body.setColour (Colour (0x99505050));
    body.drawEllipse (e2, e2, capSize, capSize, s * 0.0028571428f);

    Graphics shade (shadeImage);
    const Point<float> shadeCentre { c, c + 3.0f * s / 70.0f };
    // Transparent out to half the radius s / 2, then darkening towards black at s / 2.
    ColourGradient vignette (Colours::transparentBlack, shadeCentre, Colours::black, shadeCentre.translated (s / 2.0f, 0.0f), true);
    vignette.addColour (0.5, Colours::transparentBlack);
    shade.setGradientFill (vignette);
    const auto ringInset = (h - static_cast<float> (r3)) / 2.0f;
    shade.fillEllipse (ringInset, ringInset, static_cast<float> (r3), static_cast<float> (r3));

    Graphics light (lightImage);
    // The light sits inset by k inside the cap: at s 70, k is 0.25 and the light is 21.5 across.
    const auto k = s * 0.0035714286f;
    const auto lightSize = capSize - 2.0f * k;
    light.setGradientFill (ColourGradient (Colour (0xFFFC463C), 0.0f, e2 + k, Colour (0xFFFC1E20), 0.0f, e2 + k + lightSize, false));
    light.fillEllipse (e2 + k, e2 + k, lightSize, lightSize);
}

void HeaderPowerButton::paintButton (Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    // A height under 3 leaves no images, and the button draws nothing.
    if (! bodyImage.isValid())
        return;

    g.drawImageAt (bodyImage, 0, 0);

    if (shouldDrawButtonAsDown || getToggleState())
    {
        g.drawImageAt (lightImage, 0, 0);
        // Set after the light is drawn, so only the shade takes it: full while pressed, 0.75 while
        // only on.
        g.setOpacity (shouldDrawButtonAsDown ? 1.0f : 0.75f);
        g.drawImageAt (shadeImage, 0, 0);
    }
}
