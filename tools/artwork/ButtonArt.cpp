/*
 * Draws each compressor mode's push-button pictures and the soft shadows under buttons and knobs.
 * It also holds the shared helpers for blurring, PNG encoding and the XML skin document. modeStyle
 * picks a mode's palette. drawButton paints the bezel, then a cap whose inset, drop and shade grow
 * from released to latched to pressed, then the lamp over that cap. The shadows are solid black
 * shapes softened by blurAlpha, and skinDocument embeds each finished picture as base64 PNG in an
 * indexed child element.
 */
#include "Artwork.h"

namespace artwork
{
namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Image;

// The 30 px button side as a float, for the drawing geometry.
constexpr float size = (float)buttonSize;

void drawBezel (Graphics& g, const ModeStyle& style)
{
    // The half-pixel inset keeps the 1 px outline drawn below wholly inside the image.
    const auto outer = juce::Rectangle<float> (size, size).reduced (0.5f);
    // A recessed collar: dark at the top, catching a little light at its lower lip.
    g.setGradientFill (ColourGradient (style.skirt.darker (0.7f), 0.0f, 0.0f, style.skirt.brighter (0.6f), 0.0f, size, false));
    g.fillRoundedRectangle (outer, 5.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (outer, 5.0f, 1.0f);
}

// shade is 0 when released, 0.12 latched and 0.3 pressed. It darkens both gradient ends and dims
// the lit upper edge, whose white alpha is 0.55 - 0.4 × shade, e.g. 0.43 at 0.3.
void drawCap (Graphics& g, const ModeStyle& style, juce::Rectangle<float> cap, float shade)
{
    // The top colour lies 35% of the way from the sheen to the base, so it is lighter than the
    // bottom.
    const auto top = style.capSheen.interpolatedWith (style.capBase, 0.35f).darker (shade);
    const auto bottom = style.capBase.darker (0.45f + shade);
    g.setGradientFill (ColourGradient (top, 0.0f, cap.getY(), bottom, 0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 3.5f);

    // A faint horizontal brushing across the cap.
    juce::Random random (77);
    // The fixed seed gives the same brushing on every run and in every state, so the art is
    // identical from build to build; one faint 0.6 px line is drawn per pixel row, leaving a 1 px
    // margin at each edge.
    for (float y = cap.getY() + 1.0f; y < cap.getBottom() - 1.0f; y += 1.0f)
    {
        g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.03f + 0.03f * random.nextFloat()));
        g.fillRect (cap.getX() + 1.5f, y, cap.getWidth() - 3.0f, 0.6f);
    }

    // Lit upper edge, shaded lower edge.
    g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.55f - shade * 0.4f),
                                       0.0f,
                                       cap.getY(),
                                       juce::Colours::black.withAlpha (0.5f),
                                       0.0f,
                                       cap.getBottom(),
                                       false));
    g.drawRoundedRectangle (cap.reduced (0.5f), 3.0f, 1.0f);
}

// glow is 0 when released, 1 when latched and 0.35 when pressed. Zero or less draws the dark lamp
// and returns early; above zero, glow blends lampOff toward lamp and scales both the spill and the
// white core.
void drawLamp (Graphics& g, const ModeStyle& style, juce::Rectangle<float> cap, float glow)
{
    // A slot half the cap's width and 3.2 px tall, centred 5 px below the cap's top, so it moves
    // with the cap in each state.
    const auto lamp = juce::Rectangle<float> (cap.getWidth() * 0.5f, 3.2f).withCentre ({ cap.getCentreX(), cap.getY() + 5.0f });
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // The dark surround extends 0.8 px beyond the slot on every side and is drawn for both lit and
    // dark lamps.
    g.fillRoundedRectangle (lamp.expanded (0.8f), 1.6f);
    if (glow <= 0.0f)
    {
        g.setColour (style.lampOff);
        g.fillRoundedRectangle (lamp, 1.2f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRect (lamp.withHeight (0.8f).reduced (1.0f, 0.0f));
        return;
    }

    // A lit lamp spills its colour over the cap and burns white in its core.
    const auto lit = style.lampOff.interpolatedWith (style.lamp, glow);
    // A radial spill from the lamp's centre that fades out 11 px away; its alpha is 0.55 × glow,
    // about 0.19 when pressed.
    g.setGradientFill (ColourGradient (lit.withAlpha (0.55f * glow),
                                       lamp.getCentreX(),
                                       lamp.getCentreY(),
                                       lit.withAlpha (0.0f),
                                       lamp.getCentreX(),
                                       lamp.getCentreY() + 11.0f,
                                       true));
    g.fillRect (cap.reduced (1.0f));
    g.setColour (lit);
    g.fillRoundedRectangle (lamp, 1.2f);
    // The core turns whiter with more glow: 60% white at full glow, 21% at 0.35.
    g.setColour (lit.interpolatedWith (juce::Colours::white, 0.6f * glow));
    g.fillRoundedRectangle (lamp.reduced (1.5f, 0.7f), 0.6f);
}
} // namespace

const ModeStyle& modeStyle (int mode)
{
    static const ModeStyle styles[numModes] = {
        { "KV",
          Colour (0xff2a2c31),
          Colour (0xff7a7f88),
          Colour (0xff151618),
          Colour (0xfff4f4f0),
          Colour (0xffff3a2e),
          Colour (0xff3c1614) },
        { "RQ",
          Colour (0xff9ea3aa),
          Colour (0xfff1f3f6),
          Colour (0xff2b2c30),
          Colour (0xff17181a),
          Colour (0xffffae1a),
          Colour (0xff45351a) },
        { "WN",
          Colour (0xffd6cbb0),
          Colour (0xfffbf6e8),
          Colour (0xff2e2620),
          Colour (0xffc62828),
          Colour (0xff62e85c),
          Colour (0xff1f3620) },
    };
    // Out-of-range modes are clamped to 0..2, so -1 gets the first style and 5 the last.
    return styles[juce::jlimit (0, numModes - 1, mode)];
}

Image drawButton (int mode, int state)
{
    const auto& style = modeStyle (mode);
    // Cleared to transparent so the bezel's rounded corners stay see-through.
    Image image (Image::ARGB, buttonSize, buttonSize, true);
    Graphics g (image);
    drawBezel (g, style);

    // Released stands proud; latched is held in, lamp lit; pressed is pushed all the way down.
    const auto full = juce::Rectangle<float> (size, size);
    if (state == 0)
    {
        // Released: a 25 px cap inset 2.5 px with 0.5 px trimmed off its bottom. Latched: 24 px,
        // moved down 0.5. Pressed: 23 px, moved down 1. Each step lowers and shrinks the cap.
        const auto cap = full.reduced (2.5f).withTrimmedBottom (0.5f);
        drawCap (g, style, cap, 0.0f);
        drawLamp (g, style, cap, 0.0f);
    }
    else if (state == 1)
    {
        const auto cap = full.reduced (3.0f).translated (0.0f, 0.5f);
        drawCap (g, style, cap, 0.12f);
        drawLamp (g, style, cap, 1.0f);
    }
    else
    {
        const auto cap = full.reduced (3.5f).translated (0.0f, 1.0f);
        drawCap (g, style, cap, 0.3f);
        drawLamp (g, style, cap, 0.35f);
        // A dark band fading out within 6 px of the cap's top edge darkens the sunken cap from
        // above.
        g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.45f),
                                           0.0f,
                                           cap.getY(),
                                           juce::Colours::black.withAlpha (0.0f),
                                           0.0f,
                                           cap.getY() + 6.0f,
                                           false));
        g.fillRoundedRectangle (cap, 3.5f);
    }
    return image;
}

Image drawButtonShadow()
{
    // Under a raised 30 px button drawn 5 px in: it falls a few pixels below the cap.
    Image image (Image::ARGB, 40, 40, true);
    {
        // The inner scope ends this Graphics context before blurAlpha reads and rewrites the
        // pixels.
        Graphics g (image);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillRoundedRectangle (juce::Rectangle<float> (6.0f, 4.0f, 28.0f, 29.0f), 5.0f);
    }
    blurAlpha (image, 3);
    return image;
}

Image drawKnobShadow()
{
    // Under a knob 65 px across, drawn in the middle of its 75 px frame, whose corner lies 7 px right
    // of and 3 px above the shadow's corner: a little narrower than the knob and cast a few pixels
    // down, so it shows under the knob and fades before the scale texts beside and below it.
    Image image (Image::ARGB, 89, 92, true);
    {
        Graphics g (image);
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        // The disc is centred across the 89 px width but sits 39.5 px down the 92 px height,
        // leaving more room below it than above for the blur to spread.
        g.fillEllipse (juce::Rectangle<float> (61.0f, 61.0f).withCentre ({ 44.5f, 39.5f }));
    }
    blurAlpha (image, 5);
    return image;
}

// Copies the alpha into floats, then box-blurs every row and then every column three times with a
// window of 2 × radius + 1. Indices past the ends are clamped. Finally each pixel is rewritten as
// black with its blurred alpha, so any colour is discarded.
void blurAlpha (Image& image, int radius)
{
    const int w = image.getWidth();
    const int h = image.getHeight();
    std::vector<float> alpha ((size_t)(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[(size_t)(y * w + x)] = image.getPixelAt (x, y).getFloatAlpha();

    // Three box passes each way approach a gaussian.
    std::vector<float> line;
    // The accessor returns a reference into alpha, so one loop serves both rows and columns; count
    // is the number of lines and length is the size of each.
    auto pass = [&] (int count, int length, auto at)
    {
        line.resize ((size_t)length);
        for (int c = 0; c < count; ++c)
            for (int repeat = 0; repeat < 3; ++repeat)
            {
                // The line is copied first because the sums must read unblurred neighbours while
                // at writes its results back in place.
                for (int i = 0; i < length; ++i)
                    line[(size_t)i] = at (c, i);
                for (int i = 0; i < length; ++i)
                {
                    float sum = 0.0f;
                    for (int k = -radius; k <= radius; ++k)
                        sum += line[(size_t)juce::jlimit (0, length - 1, i + k)];
                    // Dividing by the window size, 7 for radius 3, keeps the average level; three
                    // passes spread each pixel up to 3 × radius away.
                    at (c, i) = sum / (float)(2 * radius + 1);
                }
            }
    };
    pass (h, w, [&] (int row, int i) -> float& { return alpha[(size_t)(row * w + i)]; });
    pass (w, h, [&] (int column, int i) -> float& { return alpha[(size_t)(i * w + column)]; });

    // Cleared first so that setPixelAt below replaces the old pixels rather than blending with
    // them.
    image.clear (image.getBounds());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colours::black.withAlpha (alpha[(size_t)(y * w + x)]));
}

juce::MemoryBlock encodePng (const Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

juce::String skinDocument (const juce::String& rootTag,
                           const juce::String& nameAttribute,
                           const juce::String& name,
                           const juce::String& childTag,
                           const std::vector<Image>& pictures)
{
    const char* crlf = "\r\n";
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << crlf << crlf;
    // numImages is the vector's size and imageNo counts from 0, so an empty list gives numImages 0
    // and no child elements.
    text << "<" << rootTag << " numImages=\"" << (int)pictures.size() << "\" " << nameAttribute << "=\"" << name << "\">" << crlf;
    for (size_t i = 0; i < pictures.size(); ++i)
        text << "  <" << childTag << " imageNo=\"" << (int)i << "\" imageData=\"" << encodePng (pictures[i]).toBase64Encoding() << "\"/>"
             << crlf;
    text << "</" << rootTag << ">" << crlf;
    return text.toString();
}
} // namespace artwork
