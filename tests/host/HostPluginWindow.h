#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A host's plug-in window: a top-level window already on screen, which the editor then fills.
class HostPluginWindow : public juce::DocumentWindow
{
public:
    HostPluginWindow (juce::AudioProcessorEditor* editorToShow, juce::Point<int> position)
        : DocumentWindow ("KV Tarnel", juce::Colours::black, 0, true),
          editor (editorToShow)
    {
        setUsingNativeTitleBar (true);
        setTopLeftPosition (position);
        setVisible (true);
        setContentOwned (editor, true);
    }

    // The framework's X embedding answers a resize of an embedded window with a call on a later
    // turn of the message loop, which holds the embedding by a plain pointer and so must not
    // outlive the window. The host first lets go of every embedded window, after which no such call
    // can be queued, and then lets every call already queued run before it closes the window. It
    // lets go while the window still shows: once hidden, the LV2 editor takes its view out of the
    // window.
    ~HostPluginWindow() override;

    juce::AudioProcessorEditor& getEditor() const { return *editor; }

private:
    juce::AudioProcessorEditor* editor;
};
