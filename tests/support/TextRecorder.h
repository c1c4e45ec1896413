#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace tarnel::test
{
// Paints as the framework's software renderer does and keeps every line of text drawn through it:
// where its ink lies on the image, whether it was squeezed or cut short with an ellipsis, how close
// it comes to the edges of the area it was drawn in, and whether anything drawn after it changed
// its pixels or those within a margin around them. Text drawn into images of their own (kept
// layers) reaches it as an image, not as text.
class TextRecorder : public juce::LowLevelGraphicsSoftwareRenderer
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

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override;
    void fillRect (const juce::Rectangle<int>& area, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>& area) override;
    void fillRectList (const juce::RectangleList<float>& list) override;
    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override;
    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override;
    void drawLine (const juce::Line<float>& line) override;

private:
    juce::AffineTransform deviceTransform() const;
    juce::Rectangle<int> deviceClip() const;
    juce::juce_wchar characterOf (const juce::Font& font, int glyphNumber);

    // Runs a drawing operation over the area (in device pixels) and marks the lines whose margin
    // it changes.
    template <typename Operation> void watch (juce::Rectangle<float> area, const char* what, Operation&& operation);

    juce::Image target;
    const int margin;
    const int levels;
    std::vector<Line> lines;
    bool lineOpen = false;
    juce::Point<float> nextGlyphAt; // where a glyph continuing the open line may start
    std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> characters;
};
} // namespace tarnel::test
