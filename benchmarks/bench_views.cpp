#include <benchmark/benchmark.h>

#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/editor/FullView.h"
#include "plugin/editor/PluginEditor.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace
{
// The 18 meter values one main frame from the unit brings, in the order they reach the hub.
void applyMeterFrame (juce::KvParamsManager& hub, double level)
{
    for (int index = ParamData::INPUT_PEAK_L; index <= ParamData::GR_R; ++index)
        hub.setNonAutomatableParamValue (nullptr, index, index >= ParamData::GR_L ? 40.0 + level : level);
}

// A window without a window system: it collects what its components ask to have repainted, as a
// real window does until the next display frame, and hands that over when asked.
class RecordingPeer : public juce::ComponentPeer
{
public:
    explicit RecordingPeer (juce::Component& c)
        : ComponentPeer (c, 0)
    {
    }

    juce::RectangleList<int> takeDirtyRegion() { return std::exchange (dirty, {}); }

    void repaint (const juce::Rectangle<int>& area) override { dirty.add (area.getIntersection (component.getLocalBounds())); }
    void performAnyPendingRepaintsNow() override {}
    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return component.getLocalBounds().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
    juce::RectangleList<int> dirty;
};

// The editor as the host's window holds it, on a RecordingPeer.
class RecordingWindow : public juce::Component
{
public:
    explicit RecordingWindow (juce::Component& content)
    {
        addAndMakeVisible (content);
        setSize (content.getWidth(), content.getHeight());
        addToDesktop (0);
        setVisible (true);
    }

    ~RecordingWindow() override { removeFromDesktop(); }

    RecordingPeer& getRecordingPeer() { return *static_cast<RecordingPeer*> (getPeer()); }

    juce::ComponentPeer* createNewPeer (int, void*) override { return new RecordingPeer (*this); }
};

// A meter frame on an open editor in the default view type, with the unit playing: the meter
// values of one main frame, then the repaint of what they marked dirty, painted as the window
// system's next display frame paints it; at the scale given in percent.
void meterFrameOnOpenEditor (benchmark::State& state)
{
    TarnelPluginInstance instance;
    instance.scaleFactor = static_cast<float> (state.range (0)) / 100.0f;
    std::unique_ptr<TarnelAudioProcessorEditor> editor (dynamic_cast<TarnelAudioProcessorEditor*> (instance.createEditor()));
    RecordingWindow window (*editor);
    juce::Image canvas (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    auto& hub = instance.getParamsManager();
    double level = -20.0;
    for (int i = 0; i < 201; ++i)
        applyMeterFrame (hub, -20.0 + (i % 30));
    window.getRecordingPeer().takeDirtyRegion();
    std::int64_t paintedPixels = 0;
    std::int64_t paintedRectangles = 0;

    for (auto _ : state)
    {
        level = level > 0.0 ? -20.0 : level + 0.7;
        applyMeterFrame (hub, level);
        const auto dirty = window.getRecordingPeer().takeDirtyRegion();
        for (const auto& r : dirty)
            paintedPixels += r.getWidth() * r.getHeight();
        paintedRectangles += dirty.getNumRectangles();
        juce::Graphics g (canvas);
        g.reduceClipRegion (dirty);
        window.paintEntireComponent (g, false);
    }
    state.counters["pixels"] = benchmark::Counter (static_cast<double> (paintedPixels), benchmark::Counter::kAvgIterations);
    // Each rectangle is one image the window system is sent, and one reply it sends back.
    state.counters["rectangles"] = benchmark::Counter (static_cast<double> (paintedRectangles), benchmark::Counter::kAvgIterations);
}
BENCHMARK (meterFrameOnOpenEditor)->Arg (100)->Arg (75)->Unit (benchmark::kMicrosecond);

// The hub and view work of a meter frame alone, without painting.
void meterFrameWithoutPaint (benchmark::State& state)
{
    TarnelPluginInstance instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditor());
    auto& hub = instance.getParamsManager();
    double level = -20.0;
    for (auto _ : state)
    {
        level = level > 0.0 ? -20.0 : level + 0.7;
        applyMeterFrame (hub, level);
    }
}
BENCHMARK (meterFrameWithoutPaint)->Unit (benchmark::kMicrosecond);

void paintOneFullView (benchmark::State& state)
{
    TarnelParamsManager hub (nullptr);
    FullView view (hub, 0);
    for (int i = 0; i < 201; ++i)
        applyMeterFrame (hub, -20.0 + (i % 30));
    juce::Image canvas (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (canvas);

    for (auto _ : state)
        view.paintEntireComponent (g, false);
}
BENCHMARK (paintOneFullView)->Unit (benchmark::kMicrosecond);
} // namespace
