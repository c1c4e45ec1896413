// The plug-in's editor as a host opens it: a real window on an X display, through the format's own
// editor interface, while audio runs and the host automates parameters from the audio thread.
#include "AudioCheck.h"
#include "HostPluginWindow.h"
#include "ImageRequestCounter.h"
#include "PluginLoader.h"
#include "support/EmbeddedWindows.h"
#include "support/ImageDifference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <thread>

using namespace juce;

namespace
{
void pumpMessages (int milliseconds)
{
    MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// What the X server shows in an area of the screen, read back through a PNG file.
Image screenshot (Rectangle<int> area)
{
    const auto file = File::createTempFile (".png");
    const auto crop = String (area.getWidth()) + "x" + String (area.getHeight()) + "+" + String (area.getX()) + "+" + String (area.getY());
    ChildProcess import;
    if (! import.start (StringArray { "import", "-window", "root", "-crop", crop, "png:" + file.getFullPathName() }, 0) ||
        ! import.waitForProcessToFinish (20000))
        return {};
    auto image = ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return image;
}

// A user's click with the mouse at a place in the window, in its own pixels.
void clickAt (Component& window, Point<int> where)
{
    const auto screen = window.localPointToGlobal (where);
    ChildProcess xdotool;
    if (xdotool.start (StringArray { "xdotool", "mousemove", String (screen.x), String (screen.y), "click", "1" }, 0))
        xdotool.waitForProcessToFinish (10000);
    pumpMessages (300);
}

// A click on a menu button, then on one of the menu's items once the menu shows over it: on a busy
// machine the plug-in may take longer to open its menu than any fixed wait.
void pickFromMenu (Component& window, Point<int> button, Point<int> item)
{
    const auto itemArea = Rectangle<int> (5, 5).withCentre (window.localPointToGlobal (item));
    const auto before = screenshot (itemArea);
    const auto unchanged = [&before] (const Image& now)
    { return before.isValid() && now.isValid() && tarnel::test::differingPixels (before, now) == 0; };
    clickAt (window, button);
    const auto giveUp = Time::getMillisecondCounter() + 10000;
    while (unchanged (screenshot (itemArea)) && Time::getMillisecondCounter() < giveUp)
        pumpMessages (100);
    clickAt (window, item);
}

bool near (Colour a, Colour b)
{
    const auto close = [] (uint8 x, uint8 y) { return std::abs (static_cast<int> (x) - static_cast<int> (y)) <= 3; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue());
}

// The compressor modes as a host sets them, each with the panel colour the window shows in it.
struct Mode
{
    float value;
    uint32 panel;
};
const Mode kv { 0.0f, 0xFF353535 };
const Mode rq { 0.5f, 0xFF404040 };
const Mode wn { 1.0f, 0xFF464646 };

// Places in the default window, in its own pixels, and the product's colour there: the menu bar
// at the top left, the level graph's dark background in the middle, the panel at the bottom right.
// While a unit plays, the graph's level areas may cover its middle for seconds at a time, so there
// only the window's frame is known.
struct KnownPoint
{
    Point<int> where;
    Colour colour;
};
enum class Graph
{
    atRest,
    playing
};
std::vector<KnownPoint> knownPoints (const Mode& mode, float scale = 1.0f, Graph graph = Graph::atRest)
{
    const auto at = [scale] (int x, int y) { return Point<int> (roundToInt (scale * (float)x), roundToInt (scale * (float)y)); };
    std::vector<KnownPoint> points { { at (2, 2), Colour (0xFF3F4148) }, { at (820, 590), Colour (mode.panel) } };
    if (graph == Graph::atRest)
        points.push_back ({ at (412, 300), Colour (0xFF0B0B0B) });
    return points;
}

bool showsAll (const Image& shown, const std::vector<KnownPoint>& points)
{
    return shown.isValid() &&
           std::all_of (points.begin(),
                        points.end(),
                        [&shown] (const KnownPoint& p) { return near (shown.getPixelAt (p.where.x, p.where.y), p.colour); });
}

// The window as it shows on screen, once it shows the known points: the plug-in draws from its
// own message thread, so this looks again for a few seconds.
Image shownWindow (Component& window, const std::vector<KnownPoint>& points)
{
    const auto giveUp = Time::getMillisecondCounter() + 5000;
    Image shown;
    do
    {
        pumpMessages (50);
        if (auto* peer = window.getPeer())
            tarnel::test::fitContainersToEmbeddedWindows (reinterpret_cast<unsigned long> (peer->getNativeHandle()));
        pumpMessages (50);
        shown = screenshot (window.getScreenBounds());
    } while (! showsAll (shown, points) && Time::getMillisecondCounter() < giveUp);
    return shown;
}

void expectKnownPoints (const Image& shown, const std::vector<KnownPoint>& points)
{
    ASSERT_TRUE (shown.isValid());
    for (const auto& p : points)
        EXPECT_TRUE (near (shown.getPixelAt (p.where.x, p.where.y), p.colour))
            << p.where.toString() << " shows " << shown.getPixelAt (p.where.x, p.where.y).toDisplayString (false) << ", not "
            << p.colour.toDisplayString (false);
}

// Audio and automation on a thread of their own, as a host's audio thread brings them: blocks of
// 128 samples at 48 kHz at the pace of real time, each with a write to a random parameter (375
// writes a second per insert, "SNAPSHOT" among them, far beyond any drawn automation). Much faster,
// a sanitized build of the plug-in no longer keeps up, and with the LV2, whose editor the host's
// message loop drives until the plug-in's queue is empty, that loop never returns. The automation
// stops on request while the audio goes on, which also carries the host's own changes to a plug-in
// that takes them with its audio.
class AudioThread
{
public:
    explicit AudioThread (std::vector<AudioPluginInstance*> instancesToRun)
        : instances (std::move (instancesToRun)),
          thread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    void stopAutomating()
    {
        automating = false;
        // The block under way may still be setting values.
        const int now = blockCount;
        while (blockCount < now + 2)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    int blocks() const { return blockCount; }
    int touchedBlocks() const { return touchedCount; }

private:
    void run()
    {
        AudioCheck check (29);
        std::mt19937 random (31);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        const auto blockDuration = std::chrono::microseconds (128 * 1000000 / 48000);
        auto nextBlock = std::chrono::steady_clock::now();
        while (! stop)
        {
            for (auto* instance : instances)
            {
                const auto& params = instance->getParameters();
                std::uniform_int_distribution<int> index (0, params.size() - 1);
                if (automating)
                    params[index (random)]->setValue (value (random));
                if (! check.passesThrough (*instance, 128))
                    ++touchedCount;
            }
            ++blockCount;
            nextBlock += blockDuration;
            std::this_thread::sleep_until (nextBlock);
        }
    }

    std::vector<AudioPluginInstance*> instances;
    std::atomic<bool> stop { false };
    std::atomic<bool> automating { true };
    std::atomic<int> blockCount { 0 };
    std::atomic<int> touchedCount { 0 };
    std::thread thread;
};

// Once the host's automation has stopped, the plug-in's message thread catches up with it: the
// last values reach the model and a snapshot switch among them is recalled. Waits until what the
// host reads has stayed the same for a while, as a user acts after the automation has passed.
void waitUntilSettled (const std::vector<AudioPluginInstance*>& instances)
{
    const auto read = [&instances]
    {
        std::vector<float> values;
        for (auto* instance : instances)
            for (auto* p : instance->getParameters())
                values.push_back (p->getValue());
        return values;
    };
    const auto giveUp = Time::getMillisecondCounter() + 5000;
    auto last = read();
    for (int unchanged = 0; unchanged < 3 && Time::getMillisecondCounter() < giveUp;)
    {
        pumpMessages (100);
        auto now = read();
        unchanged = now == last ? unchanged + 1 : 0;
        last = std::move (now);
    }
}

// Both channels in one mode, so the window shows its colour whichever channel it shows.
void setMode (AudioPluginInstance& instance, const Mode& mode)
{
    int found = 0;
    for (auto* p : instance.getParameters())
        if (p->getName (64) == "COMP MODE 1" || p->getName (64) == "COMP MODE 2")
        {
            p->setValueNotifyingHost (mode.value);
            ++found;
        }
    EXPECT_EQ (found, 2);
}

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

    static std::unique_ptr<HostPluginWindow> openEditor (AudioPluginInstance& instance, Point<int> position = { 40, 40 })
    {
        auto* editor = instance.createEditorIfNeeded();
        return editor != nullptr ? std::make_unique<HostPluginWindow> (editor, position) : nullptr;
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

    const auto shown = shownWindow (editor->getEditor(), knownPoints (kv));
    EXPECT_EQ (editor->getEditor().getWidth(), 825);
    EXPECT_EQ (editor->getEditor().getHeight(), 596);
    expectKnownPoints (shown, knownPoints (kv));

    // More than a flat fill: the knobs, texts and meters draw many colours.
    std::set<uint32> colours;
    for (int y = 0; y < shown.getHeight(); y += 4)
        for (int x = 0; x < shown.getWidth(); x += 4)
            colours.insert (shown.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 50u);

    editor.reset();
    instance->releaseResources();
}

TEST_P (HostWindows, EditorOpensAndClosesWhileAudioRunsWithAutomation)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    AudioThread audio ({ instance.get() });
    for (int round = 0; round < 20; ++round)
    {
        auto editor = openEditor (*instance);
        ASSERT_NE (editor, nullptr) << "round " << round;
        pumpMessages (100);
        EXPECT_EQ (editor->getEditor().getWidth(), 825) << "round " << round;
        EXPECT_EQ (editor->getEditor().getHeight(), 596) << "round " << round;
    }

    // The insert still opens a window that draws, and follows the host, after all that.
    auto editor = openEditor (*instance);
    ASSERT_NE (editor, nullptr);
    audio.stopAutomating();
    waitUntilSettled ({ instance.get() });
    setMode (*instance, wn);
    expectKnownPoints (shownWindow (editor->getEditor(), knownPoints (wn)), knownPoints (wn));

    editor.reset();
    pumpMessages (50);
    EXPECT_GT (audio.blocks(), 0);
    EXPECT_EQ (audio.touchedBlocks(), 0);
}

// Two inserts with their windows open side by side, while audio and automation run through both;
// each window then shows its own insert's mode.
TEST_P (HostWindows, TwoEditorsOpenAtOnceWhileAudioRuns)
{
    auto first = load();
    auto second = load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    AudioThread audio ({ first.get(), second.get() });

    auto a = openEditor (*first, { 0, 0 });
    auto b = openEditor (*second, { 900, 300 });
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    ASSERT_FALSE (a->getScreenBounds().intersects (b->getScreenBounds()));
    pumpMessages (500);

    audio.stopAutomating();
    waitUntilSettled ({ first.get(), second.get() });
    setMode (*first, rq);
    setMode (*second, wn);
    expectKnownPoints (shownWindow (a->getEditor(), knownPoints (rq)), knownPoints (rq));
    expectKnownPoints (shownWindow (b->getEditor(), knownPoints (wn)), knownPoints (wn));

    a.reset();
    pumpMessages (50);
    b.reset();
    pumpMessages (50);
    EXPECT_EQ (audio.touchedBlocks(), 0);
}

// The user picks the full size from the editor's main menu, with the mouse: the host's window
// follows the editor to its size in the shell's table, and the insert's next window opens at it.
TEST_P (HostWindows, TheHostWindowFollowsASizePickedInTheEditorsMenu)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    AudioThread audio ({ instance.get() });
    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);
    shownWindow (window->getEditor(), knownPoints (kv));

    // The menu button at the top left of the default window, and the menu's "100%" item.
    pickFromMenu (window->getEditor(), { 9, 8 }, { 30, 149 });
    for (int i = 0; i < 100 && window->getEditor().getWidth() != 1100; ++i)
        pumpMessages (50);
    EXPECT_EQ (window->getEditor().getWidth(), 1100);
    EXPECT_EQ (window->getEditor().getHeight(), 795);
    EXPECT_EQ (window->getContentComponent()->getBounds(), window->getEditor().getBounds());

    window.reset();
    window = openEditor (*instance);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getEditor().getWidth(), 1100);
    EXPECT_EQ (window->getEditor().getHeight(), 795);
    audio.stopAutomating();
    waitUntilSettled ({ instance.get() });
    setMode (*instance, rq);
    // The menu bar and the panel, now at the full size's scale.
    const auto points = knownPoints (rq, 4.0f / 3.0f);
    expectKnownPoints (shownWindow (window->getEditor(), points), points);
    EXPECT_EQ (audio.touchedBlocks(), 0);
}

// A host that hides a plug-in's window instead of closing it (as several do) leaves the editor in
// place; while hidden it must cost what no window costs. With a simulated unit playing, the meters
// make the window draw; hidden, nothing in the process draws although the meters go on moving; shown
// again, it draws at once, the meters and the graph with the values of now.
TEST_P (HostWindows, AHiddenWindowDrawsNothingWhileTheMetersMove)
{
    struct SimulatedUnit
    {
        SimulatedUnit() { ::setenv ("TARNEL_SIMULATED_UNITS", "258", 1); }
        ~SimulatedUnit() { ::setenv ("TARNEL_SIMULATED_UNITS", "", 1); }
    } unit;

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    AudioThread audio ({ instance.get() });
    audio.stopAutomating();
    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);
    const auto points = knownPoints (kv, 1.0f, Graph::playing);
    shownWindow (window->getEditor(), points);

    ImageRequestCounter draws;
    ASSERT_TRUE (draws.isValid()) << "the X server records no requests";
    // The insert attaches to the unit within a few seconds; from then on its meters move.
    for (int i = 0; i < 100 && draws.count() < 20; ++i)
        pumpMessages (100);
    ASSERT_GE (draws.count(), 20) << "the window does not draw the moving meters";

    // The graph's area in the window's own pixels.
    const auto graph = window->getEditor().localAreaToGlobal (Rectangle<int> (280, 205, 295, 180));
    const auto beforeHiding = screenshot (graph);

    // The editor looks at its window a few times a second, and the X server hands on what it
    // recorded of the last frames drawn before the window went a while later (longer on a busy
    // machine): the count starts once a second has passed without a draw, at most ten seconds on.
    window->setVisible (false);
    pumpMessages (500);
    for (int i = 0; i < 10; ++i)
    {
        draws.reset();
        pumpMessages (1000);
        if (draws.count() == 0)
            break;
    }
    draws.reset();
    pumpMessages (2000);
    EXPECT_EQ (draws.count(), 0) << "the hidden window went on drawing";

    draws.reset();
    window->setVisible (true);
    for (int i = 0; i < 50 && draws.count() == 0; ++i)
        pumpMessages (100);
    EXPECT_GT (draws.count(), 0) << "the window did not draw when shown again";
    expectKnownPoints (shownWindow (window->getEditor(), points), points);
    const auto afterShowing = screenshot (graph);
    ASSERT_TRUE (beforeHiding.isValid() && afterShowing.isValid());
    EXPECT_GT (tarnel::test::differingPixels (beforeHiding, afterShowing), 100)
        << "the graph still shows what it showed before the window was hidden";

    window.reset();
    pumpMessages (50);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostWindows, ::testing::Values ("VST3", "LV2"));
