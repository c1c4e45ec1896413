// The plug-in's editor as a host opens it: a real window on an X display, through the format's own
// editor interface.
#include "PluginLoader.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

using namespace juce;

namespace
{
void pumpMessages (int milliseconds)
{
    MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The whole screen as the X server holds it, read back through a PNG file.
Image screenshot()
{
    const auto file = File::createTempFile (".png");
    ChildProcess import;
    if (! import.start (StringArray { "import", "-window", "root", "png:" + file.getFullPathName() }, 0) ||
        ! import.waitForProcessToFinish (20000))
        return {};
    auto image = ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return image;
}

bool near (Colour a, Colour b)
{
    const auto close = [] (uint8 x, uint8 y) { return std::abs (static_cast<int> (x) - static_cast<int> (y)) <= 3; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue());
}

// Places in the default window, in its own pixels, and the product's colour there: the menu bar
// at the top left, the level graph's dark background in the middle, the panel at the bottom right.
struct KnownPoint
{
    Point<int> where;
    uint32 colour;
};
const KnownPoint knownPoints[] = {
    { { 2, 2 }, 0xFF3F4148 },
    { { 412, 300 }, 0xFF0B0B0B },
    { { 820, 590 }, 0xFF353535 },
};

// The window as it shows on screen, once the plug-in has drawn its known points: the plug-in
// draws from its own message thread, so this waits up to a few seconds for it.
Image shownWindow (Component& window)
{
    Image shown;
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        pumpMessages (100);
        shown = screenshot().getClippedImage (window.getScreenBounds());
        const bool drawn = shown.isValid() && std::all_of (std::begin (knownPoints),
                                                           std::end (knownPoints),
                                                           [&shown] (const KnownPoint& p)
                                                           { return near (shown.getPixelAt (p.where.x, p.where.y), Colour (p.colour)); });
        if (drawn)
            break;
    }
    return shown;
}

// A host's plug-in window: a top-level window already on screen, which the editor then fills.
class PluginWindow : public DocumentWindow
{
public:
    PluginWindow (AudioProcessorEditor* editorToShow, Point<int> position)
        : DocumentWindow ("KV Tarnel", Colours::black, 0, true),
          editor (editorToShow)
    {
        setUsingNativeTitleBar (true);
        setTopLeftPosition (position);
        setVisible (true);
        setContentOwned (editor, true);
    }

    AudioProcessorEditor& getEditor() const { return *editor; }

private:
    AudioProcessorEditor* editor;
};

class HostWindows : public ::testing::TestWithParam<const char*>
{
protected:
    std::unique_ptr<AudioPluginInstance> load()
    {
        auto instance = PluginLoader::forFormat (GetParam())->load();
        EXPECT_NE (instance, nullptr);
        if (instance != nullptr)
            instance->prepareToPlay (48000.0, 128);
        return instance;
    }

    static std::unique_ptr<PluginWindow> openEditor (AudioPluginInstance& instance, Point<int> position = { 40, 40 })
    {
        auto* editor = instance.createEditorIfNeeded();
        return editor != nullptr ? std::make_unique<PluginWindow> (editor, position) : nullptr;
    }
};
} // namespace

TEST_P (HostWindows, EditorOpensAtItsDefaultSizeAndShowsTheProductsColours)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    auto editor = openEditor (*instance);
    ASSERT_NE (editor, nullptr);

    const auto shown = shownWindow (editor->getEditor());
    EXPECT_EQ (editor->getEditor().getWidth(), 825);
    EXPECT_EQ (editor->getEditor().getHeight(), 596);
    ASSERT_TRUE (shown.isValid());
    for (const auto& p : knownPoints)
        EXPECT_TRUE (near (shown.getPixelAt (p.where.x, p.where.y), Colour (p.colour)))
            << p.where.toString() << " shows " << shown.getPixelAt (p.where.x, p.where.y).toDisplayString (false);

    // More than a flat fill: the knobs, texts and meters draw many colours.
    std::set<uint32> colours;
    for (int y = 0; y < shown.getHeight(); y += 4)
        for (int x = 0; x < shown.getWidth(); x += 4)
            colours.insert (shown.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 50u);

    editor.reset();
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostWindows, ::testing::Values ("VST3", "LV2"));

// These tests open real windows: they get an X server of their own before the framework connects.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (! tarnel::test::useOwnXDisplay())
    {
        std::fprintf (stderr, "no X server could be started\n");
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    // The host connects to the display before any plug-in loads, as a host with its own windows has.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
