#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace tarnel::test
{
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

    // A frame of the display begins, as a real window's vertical blank.
    void beginDisplayFrame()
    {
        vBlankListeners.call ([] (auto& listener) { listener.onVBlank(); });
    }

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

// A component as a window holds it, on a RecordingPeer.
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
} // namespace tarnel::test
