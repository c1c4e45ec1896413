/*
 * Renders every rotation frame of one mode's knob. The parts that look the same at any angle, the
 * skirt's body and the chamfered cap, are drawn once into images and stamped onto each frame. The
 * ridges, the index mark and the pointer are redrawn per frame at that frame's angle. All drawing
 * shares one scale about the centre, and polar places points by angle measured clockwise from
 * straight up.
 */
#include "Artwork.h"

#include <cmath>

namespace artwork
{
namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Image;
using juce::Path;

// 37.5, the centre of the 75 px frame, used by every polar position and every disc.
constexpr float centre = knobSize * 0.5f;
constexpr float skirtRadius = 36.5f;
constexpr float ridgeInner = 31.0f;
constexpr float bevelRadius = 31.0f;
constexpr float capRadius = 28.5f;
constexpr int numRidges = 48;

// The knob is drawn a little smaller than its frame: the knob component prints its scale texts
// beside the frame, as close as 3 px to its edges, and the skirt keeps clear of them.
constexpr float drawnScale = 32.5f / skirtRadius;
const juce::AffineTransform drawnSize = juce::AffineTransform::scale (drawnScale, drawnScale, centre, centre);

// The light comes from the upper left, as in a studio rack lit from above.
const float lightAngle = juce::degreesToRadians (-35.0f);

// Angle 0 is straight up and angles grow clockwise because y grows downward, so polar (10, π / 2)
// lies 10 px right of the centre.
juce::Point<float> polar (float radius, float angle)
{
    return { centre + radius * std::sin (angle), centre - radius * std::cos (angle) };
}

// The knurled skirt's dark body: everything under the ridges, the same in every frame.
Image drawSkirt (const ModeStyle& style)
{
    Image image (Image::ARGB, knobSize, knobSize, true);
    Graphics g (image);
    g.addTransform (drawnSize);
    const auto disc = juce::Rectangle<float> (2 * skirtRadius, 2 * skirtRadius).withCentre ({ centre, centre });
    g.setGradientFill (juce::ColourGradient (style.skirt.brighter (0.5f),
                                             centre - 20.0f,
                                             centre - 30.0f,
                                             style.skirt.darker (0.5f),
                                             centre + 18.0f,
                                             centre + 34.0f,
                                             false));
    g.fillEllipse (disc);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (disc.reduced (0.4f), 0.8f);
    return image;
}

// The grip's ridges turn with the knob; each catches the light by where it faces.
void drawRidges (Graphics& g, const ModeStyle& style, float rotation)
{
    // Saving the state confines the scale to this call; otherwise the cap image stamped afterwards
    // would be scaled a second time.
    const Graphics::ScopedSaveState state (g);
    g.addTransform (drawnSize);
    const float step = juce::MathConstants<float>::twoPi / numRidges;
    for (int k = 0; k < numRidges; ++k)
    {
        const float a = rotation + (float)k * step;
        // lit is 1 for a ridge facing the light and 0 for one facing away; it brightens the ridge
        // and lightens its groove.
        const float lit = 0.5f + 0.5f * std::cos (a - lightAngle);
        Path ridge;
        // Each ridge is a quadrilateral 0.36 of a step wide at the inner radius, widening to 0.44
        // at the outer.
        ridge.startNewSubPath (polar (ridgeInner, a - step * 0.18f));
        ridge.lineTo (polar (skirtRadius - 0.8f, a - step * 0.22f));
        ridge.lineTo (polar (skirtRadius - 0.8f, a + step * 0.22f));
        ridge.lineTo (polar (ridgeInner, a + step * 0.18f));
        ridge.closeSubPath();
        g.setColour (style.skirt.brighter (0.4f + 1.6f * lit).withAlpha (0.55f));
        g.fillPath (ridge);

        Path groove;
        // The groove lies halfway between this ridge and the next.
        groove.startNewSubPath (polar (ridgeInner, a + step * 0.5f));
        groove.lineTo (polar (skirtRadius - 0.8f, a + step * 0.5f));
        g.setColour (juce::Colours::black.withAlpha (0.35f + 0.25f * (1.0f - lit)));
        g.strokePath (groove, juce::PathStrokeType (0.9f));
    }

    // The engraved index mark on the skirt.
    Path mark;
    mark.startNewSubPath (polar (ridgeInner - 0.5f, rotation));
    mark.lineTo (polar (skirtRadius - 1.2f, rotation));
    g.setColour (style.pointer.withAlpha (0.95f));
    g.strokePath (mark, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

// The chamfer and the machined cap: rotationally symmetric, so one image serves every frame.
Image drawCap (const ModeStyle& style)
{
    Image image (Image::ARGB, knobSize, knobSize, true);
    Graphics g (image);
    g.addTransform (drawnSize);
    g.setImageResamplingQuality (Graphics::highResamplingQuality);

    const auto bevel = juce::Rectangle<float> (2 * bevelRadius, 2 * bevelRadius).withCentre ({ centre, centre });
    g.setGradientFill (juce::ColourGradient (style.capSheen.withMultipliedBrightness (1.1f),
                                             centre - 16.0f,
                                             centre - 26.0f,
                                             style.capBase.darker (0.9f),
                                             centre + 16.0f,
                                             centre + 26.0f,
                                             false));
    g.fillEllipse (bevel);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (bevel.reduced (0.3f), 0.7f);

    // Brushed metal turned on a lathe reflects the light in two opposite fans.
    const int wedges = 240;
    const float wedge = juce::MathConstants<float>::twoPi / wedges;
    for (int k = 0; k < wedges; ++k)
    {
        const float a = (float)k * wedge;
        // cos (2 × (a - light)) repeats every half turn, so the fan peaks both toward the light
        // and opposite it, and the power of 2.5 narrows it. side leaves the far fan at half
        // strength: 1 × (0.75 - 0.25).
        const float fan = std::pow (0.5f + 0.5f * std::cos (2.0f * (a - lightAngle)), 2.5f);
        const float side = 0.75f + 0.25f * std::cos (a - lightAngle);
        Path slice;
        slice.addPieSegment (juce::Rectangle<float> (2 * capRadius, 2 * capRadius).withCentre ({ centre, centre }),
                             a - wedge * 0.7f,
                             a + wedge * 0.7f,
                             0.0f);
        g.setColour (style.capBase.interpolatedWith (style.capSheen, fan * side));
        g.fillPath (slice);
    }

    // Fine turning marks.
    juce::Random random (1234);
    for (float r = 1.5f; r < capRadius - 0.5f; r += 0.85f)
    {
        const bool light = random.nextBool();
        g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (0.02f + 0.05f * random.nextFloat()));
        g.drawEllipse (juce::Rectangle<float> (2 * r, 2 * r).withCentre ({ centre, centre }), 0.6f);
    }

    // A soft sheen over the upper half and the bright edge where the cap meets the chamfer.
    const auto cap = juce::Rectangle<float> (2 * capRadius, 2 * capRadius).withCentre ({ centre, centre });
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f),
                                             centre - 6.0f,
                                             centre - 14.0f,
                                             juce::Colours::white.withAlpha (0.0f),
                                             centre + 4.0f,
                                             centre + 16.0f,
                                             true));
    g.fillEllipse (cap);
    // The cap's rim is lit at the top and shadowed at the bottom, set against the chamfer around
    // it.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.7f),
                                             centre,
                                             centre - capRadius,
                                             juce::Colours::black.withAlpha (0.45f),
                                             centre,
                                             centre + capRadius,
                                             false));
    g.drawEllipse (cap.reduced (0.4f), 0.9f);
    return image;
}

void drawPointer (Graphics& g, const ModeStyle& style, float rotation)
{
    const Graphics::ScopedSaveState state (g);
    g.addTransform (drawnSize);
    Path line;
    // The pointer runs from radius 8 to 25.5, inside the cap.
    line.startNewSubPath (polar (8.0f, rotation));
    line.lineTo (polar (capRadius - 3.0f, rotation));
    const juce::PathStrokeType stroke (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);

    // An engraved line: a dark groove with the paint filled in, lit along its upper edge.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // Drawn in order: a 4.2-wide dark groove shifted down 0.6, then the 3-wide paint, then a
    // 1-wide highlight shifted up and left, each partly covering the one before.
    g.strokePath (line,
                  juce::PathStrokeType (4.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (0.0f, 0.6f));
    g.setColour (style.pointer);
    g.strokePath (line, stroke);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.strokePath (line,
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (-0.4f, -0.5f));
}
} // namespace

std::vector<Image> drawKnobFrames (int mode)
{
    const auto& style = modeStyle (mode);
    // Drawn once per mode and reused by all frames.
    const Image skirt = drawSkirt (style);
    const Image cap = drawCap (style);

    std::vector<Image> frames;
    frames.reserve (numKnobFrames);
    for (int f = 0; f < numKnobFrames; ++f)
    {
        // The frames span -150 to +150 degrees in 2-degree steps: frame 0 at -150, frame 75
        // straight up, frame 150 at +150.
        const float rotation = juce::degreesToRadians (-0.5f * knobSweepDegrees + knobSweepDegrees * (float)f / (float)(numKnobFrames - 1));
        Image frame (Image::ARGB, knobSize, knobSize, true);
        Graphics g (frame);
        // Layer order matters: the cap covers the ridges' inner ends, and the pointer goes on top
        // of the cap.
        g.drawImageAt (skirt, 0, 0);
        drawRidges (g, style, rotation);
        g.drawImageAt (cap, 0, 0);
        drawPointer (g, style, rotation);
        frames.push_back (frame);
    }
    return frames;
}
} // namespace artwork
