#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/FullView.h"
#include "plugin/editor/PluginEditor.h"
#include "plugin/editor/SmallView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace juce;
using namespace ParamData;

// The whole editor with its meters and history graph showing, drawn as the window system asks for
// it, against reference images of the same scene. The references hold what the editor looked like
// before its drawing was made cheaper; any difference left must be invisible.
// With TARNEL_WRITE_REFERENCE_IMAGES set, the test writes the references instead of comparing.
namespace
{
const File referenceFolder = File (TARNEL_TEST_SOURCE_DIR).getChildFile ("reference-images");

// The meter values of one frame from the unit, moving along a fixed pattern so every history holds
// a trace of slopes, steps and flats.
void applyMeterFrame (TarnelParamsManager& hub, int frame)
{
    const auto phase = static_cast<double> (frame);
    const auto level = -14.0 + 12.0 * std::sin (phase * 0.09) + (frame % 37 < 5 ? 6.0 : 0.0);
    const auto reduction = 45.0 + 40.0 * std::sin (phase * 0.05);

    for (int index = INPUT_PEAK_L; index <= GR_R; ++index)
    {
        const auto offset = static_cast<double> (index - INPUT_PEAK_L);
        hub.setNonAutomatableParamValue (nullptr, index, index >= GR_L ? reduction + offset : level - offset);
    }
}

struct Scene
{
    int mode;
    int scalePercent;
};

String nameOf (const Scene& scene)
{
    return "editor-mode" + String (scene.mode) + "-scale" + String (scene.scalePercent);
}

Image drawScene (const Scene& scene)
{
    TarnelPluginInstance instance;
    instance.scaleFactor = static_cast<float> (scene.scalePercent) / 100.0f;
    auto& hub = instance.getTarnelParamsManager();
    hub.applySystemValue (COMP_MODE_1, static_cast<float> (scene.mode));
    hub.applySystemValue (COMP_MODE_2, static_cast<float> (scene.mode));

    std::unique_ptr<AudioProcessorEditor> editor (instance.createEditor());

    for (int frame = 0; frame < 230; ++frame)
        applyMeterFrame (hub, frame);

    return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
}

struct Difference
{
    int largest = 0;   // in levels of one channel
    int numPixels = 0; // pixels that differ at all
};

Difference compare (const Image& a, const Image& b)
{
    Difference d;
    const Image::BitmapData pa (a, Image::BitmapData::readOnly);
    const Image::BitmapData pb (b, Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y);
            const auto cb = pb.getPixelColour (x, y);
            const int channel = jmax (std::abs (ca.getRed() - cb.getRed()),
                                      std::abs (ca.getGreen() - cb.getGreen()),
                                      std::abs (ca.getBlue() - cb.getBlue()),
                                      std::abs (ca.getAlpha() - cb.getAlpha()));
            d.largest = jmax (d.largest, channel);
            d.numPixels += channel > 0 ? 1 : 0;
        }

    return d;
}

class EditorDrawing : public ::testing::TestWithParam<Scene>
{
};

TEST_P (EditorDrawing, LooksAsItDidWithMetersShowing)
{
    const auto scene = GetParam();
    const auto image = drawScene (scene);
    const auto file = referenceFolder.getChildFile (nameOf (scene) + ".png");

    if (SystemStats::getEnvironmentVariable ("TARNEL_WRITE_REFERENCE_IMAGES", {}).isNotEmpty())
    {
        referenceFolder.createDirectory();
        file.deleteFile();
        FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // The editor is opaque: no alpha to keep.
        ASSERT_TRUE (PNGImageFormat().writeImageToStream (image.convertedToFormat (Image::RGB), out));
        return;
    }

    const auto reference = ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (reference.isValid()) << file.getFullPathName();
    ASSERT_EQ (reference.getBounds(), image.getBounds());

    const auto difference = compare (reference.convertedToFormat (Image::ARGB), image.convertedToFormat (Image::ARGB));
    const auto area = image.getWidth() * image.getHeight();
    EXPECT_LE (difference.largest, 2);
    EXPECT_LE (difference.numPixels, area / 200) << "of " << area;
}

// The meters and the graph repaint small areas of the editor many times a second: what such an
// area shows must be what the whole editor shows there, inside the view and across its edges.
TEST (EditorDrawingInParts, AnAreaRepaintedAloneLooksAsInTheWholeEditor)
{
    TarnelPluginInstance instance;
    instance.scaleFactor = 0.75f;
    std::unique_ptr<AudioProcessorEditor> editor (instance.createEditor());
    auto& hub = instance.getTarnelParamsManager();
    for (int frame = 0; frame < 230; ++frame)
        applyMeterFrame (hub, frame);

    const auto whole = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    auto& view = dynamic_cast<TarnelAudioProcessorEditor&> (*editor).getFullView (0);
    const auto inEditor = [&] (Rectangle<int> inView) { return editor->getLocalArea (&view, inView).expanded (1); };

    for (const auto area : { inEditor (view.historyGraph.getBounds()),
                             inEditor (view.historyGraph.getBounds().expanded (4, 0)), // into the scale texts beside it
                             inEditor ({ -4, 200, 12, 40 }),
                             inEditor ({ 100, -3, 40, 6 }),   // across the view's top edge, onto the bar above
                             inEditor ({ 300, 589, 40, 12 }), // across its bottom edge, off the editor
                             inEditor ({ 540, 530, 40, 30 }) })
    {
        Image part (Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        {
            Graphics g (part);
            g.reduceClipRegion (area);
            editor->paintEntireComponent (g, true);
        }
        const auto difference = compare (whole.getClippedImage (area), part.getClippedImage (area));
        EXPECT_LE (difference.largest, 2) << area.toString();
    }
}

// An inner shadow lies on the pixels its meter or graph fills on the screen, whatever part of a pixel
// its edges fall on at the editor's size: the first row and column of those pixels are at least as
// dark as the ones next to them, as the shadow is darkest along the edges.
struct ShadowScene
{
    int viewType;
    int scalePercent;
};

class InnerShadows : public ::testing::TestWithParam<ShadowScene>
{
};

TEST_P (InnerShadows, AreDarkestOnTheFirstRowAndColumnTheyFill)
{
    const auto scene = GetParam();
    TarnelPluginInstance instance;
    instance.scaleFactor = static_cast<float> (scene.scalePercent) / 100.0f;
    instance.viewType = scene.viewType;
    std::unique_ptr<AudioProcessorEditor> editor (instance.createEditor());
    auto& tarnelEditor = dynamic_cast<TarnelAudioProcessorEditor&> (*editor);

    // The meters lying on their sides start their scales with a line along the left edge.
    struct Shaded
    {
        Component* component;
        bool lineAlongLeftEdge;
    };
    std::vector<Shaded> shaded;
    const int front = tarnelEditor.getFullView (0).isVisible() || tarnelEditor.getSmallView (0).isVisible() ? 0 : 1;
    if (scene.viewType == GuiEnums::basicControls)
    {
        auto& view = tarnelEditor.getSmallView (front);
        for (auto* meter : std::initializer_list<Component*> { &view.inputMeter, &view.outputMeter, &view.grMeter })
            shaded.push_back ({ meter, true });
    }
    else
    {
        auto& view = tarnelEditor.getFullView (front);
        for (auto* component : std::initializer_list<Component*> { &view.inputMeter, &view.outputMeter, &view.grMeter, &view.historyGraph })
            shaded.push_back ({ component, false });
    }

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto level = [&image] (int x, int y) { return static_cast<int> (image.getPixelAt (x, y).getRed()); };

    for (size_t i = 0; i < shaded.size(); ++i)
    {
        auto* component = shaded[i].component;
        ASSERT_TRUE (component->getParentComponent()->isVisible());
        const auto pixels = editor->getLocalArea (component, component->getLocalBounds().toFloat()).getSmallestIntegerContainer();
        // A column and a row clear of the scale lines and the traces.
        const auto inside =
            editor->getLocalPoint (component,
                                   Point<float> (component->getWidth() > 70 ? 35.0f : 0.5f * static_cast<float> (component->getWidth()),
                                                 component->getHeight() > 30 ? 20.0f : 0.5f * static_cast<float> (component->getHeight())));
        const auto column = static_cast<int> (inside.x), row = static_cast<int> (inside.y);
        SCOPED_TRACE ("shaded component " + String (i) + " on the pixels " + pixels.toString());

        EXPECT_LE (level (column, pixels.getY()), level (column, pixels.getY() + 1)) << "first row";
        if (pixels.getHeight() > 24)
        {
            EXPECT_LT (level (column, pixels.getY()), level (column, pixels.getY() + 12)) << "the shadow fades inwards";
        }
        if (! shaded[i].lineAlongLeftEdge)
        {
            EXPECT_LE (level (pixels.getX(), row), level (pixels.getX() + 1, row)) << "first column";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (SmallAndFullView,
                          InnerShadows,
                          ::testing::Values (ShadowScene { GuiEnums::basicControls, 50 },
                                             ShadowScene { GuiEnums::basicControls, 75 },
                                             ShadowScene { GuiEnums::basicControls, 100 },
                                             ShadowScene { GuiEnums::extendedControls, 50 },
                                             ShadowScene { GuiEnums::extendedControls, 75 },
                                             ShadowScene { GuiEnums::extendedControls, 100 }),
                          [] (const ::testing::TestParamInfo<ShadowScene>& p)
                          { return "view" + std::to_string (p.param.viewType) + "_scale" + std::to_string (p.param.scalePercent); });

INSTANTIATE_TEST_SUITE_P (
    ModesAndScales,
    EditorDrawing,
    ::testing::Values (Scene { 0, 75 }, Scene { 1, 75 }, Scene { 2, 75 }, Scene { 0, 100 }, Scene { 1, 100 }, Scene { 2, 100 }),
    [] (const ::testing::TestParamInfo<Scene>& p) { return nameOf (p.param).replace ("-", "_").toStdString(); });
} // namespace
