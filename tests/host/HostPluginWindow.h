#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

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
    // turn of the message loop, which must not outlive the window: the host lets every call still
    // queued run before it closes the window.
    ~HostPluginWindow() override
    {
        setVisible (false);
        for (int round = 0; round < 3; ++round)
        {
            auto reached = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([reached] { *reached = true; });
            for (int i = 0; i < 500 && ! *reached; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
    }

    juce::AudioProcessorEditor& getEditor() const { return *editor; }

private:
    juce::AudioProcessorEditor* editor;
};
