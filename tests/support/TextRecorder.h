#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace tarnel::test
{
// Paints through the framework's software renderer and keeps every line of text drawn: where its
// ink lies on the image, whether it was squeezed or cut short with an ellipsis, how close it comes
// to the edges of the area it was drawn in, and whether anything drawn after it changed its pixels
// or those within a margin around them. It stands in front of the renderer as a context of its own,
// so a painter that keeps what it draws as the screen's pixels (which it does only on the renderer
// itself) draws directly, and its texts are recorded too.
class TextRecorder : public juce::LowLevelGraphicsContext
{
public:
    struct Line
    {
        juce::String text;        // as far as it was drawn, the dots of an ellipsis included
        juce::Rectangle<int> ink; // the pixels its glyphs' outlines touch
        juce::Rectangle<int> clip;
        juce::Font font;
        bool squeezed = false;
        juce::String coveredBy; // empty unless drawing after it changed pixels within the margin
    };

    // margin: pixels around the ink that must stay clear of later drawing and inside the clip;
    // levels: how much a channel of a pixel may change before it counts as covered.
    TextRecorder (const juce::Image& target, int margin, int levels);

    // Paints the component, scaled, into an image of its size and returns its lines of text.
    static std::vector<Line> linesOf (juce::Component& component, float scale, int margin, int levels);

    // One sentence for each line that is squeezed, cut short, covered, or too close to the edge of
    // the area it was drawn in; empty when every text is whole and clear.
    static juce::StringArray faultsOf (const std::vector<Line>& lines, int margin);

    const std::vector<Line>& getLines() const noexcept { return lines; }

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> origin) override { renderer.setOrigin (origin); }
    void addTransform (const juce::AffineTransform& transform) override { renderer.addTransform (transform); }
    float getPhysicalPixelScaleFactor() override { return renderer.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& area) override { return renderer.clipToRectangle (area); }
    bool clipToRectangleList (const juce::RectangleList<int>& list) override { return renderer.clipToRectangleList (list); }
    void excludeClipRectangle (const juce::Rectangle<int>& area) override { renderer.excludeClipRectangle (area); }
    void clipToPath (const juce::Path& path, const juce::AffineTransform& transform) override { renderer.clipToPath (path, transform); }
    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        renderer.clipToImageAlpha (image, transform);
    }
    bool clipRegionIntersects (const juce::Rectangle<int>& area) override { return renderer.clipRegionIntersects (area); }
    juce::Rectangle<int> getClipBounds() const override { return renderer.getClipBounds(); }
    bool isClipEmpty() const override { return renderer.isClipEmpty(); }
    void saveState() override { renderer.saveState(); }
    void restoreState() override { renderer.restoreState(); }
    void beginTransparencyLayer (float opacity) override { renderer.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { renderer.endTransparencyLayer(); }
    void setFill (const juce::FillType& fill) override { renderer.setFill (fill); }
    void setOpacity (float opacity) override { renderer.setOpacity (opacity); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality quality) override { renderer.setInterpolationQuality (quality); }
    void setFont (const juce::Font& font) override { renderer.setFont (font); }
    const juce::Font& getFont() override { return renderer.getFont(); }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override;
    void fillRect (const juce::Rectangle<int>& area, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>& area) override;
    void fillRectList (const juce::RectangleList<float>& list) override;
    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override;
    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override;
    void drawLine (const juce::Line<float>& line) override;

private:
    juce::AffineTransform deviceTransform();
    juce::Rectangle<int> deviceClip();
    juce::juce_wchar characterOf (const juce::Font& font, int glyphNumber);

    // Runs a drawing operation over the area (in device pixels) and marks the lines whose margin
    // it changes.
    template <typename Operation> void watch (juce::Rectangle<float> area, const char* what, Operation&& operation);

    juce::Image target;
    juce::LowLevelGraphicsSoftwareRenderer renderer;
    const int margin;
    const int levels;
    std::vector<Line> lines;
    bool lineOpen = false;
    juce::Point<float> nextGlyphAt; // where a glyph continuing the open line may start
    std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> characters;
};
} // namespace tarnel::test
