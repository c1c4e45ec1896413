#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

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
    // turn of the message loop, which holds the embedding by a plain pointer and so must not
    // outlive the window. The X server delivers such resizes whenever it gets to them, long after
    // the request on a busy machine, so no number of turns of the loop is sure to have seen the
    // last one: the host first lets go of every embedded window, after which no such call can be
    // queued, and then lets every call already queued run before it closes the window. It lets go
    // while the window still shows: once hidden, the LV2 editor takes its view out of the window.
    ~HostPluginWindow() override
    {
        // A release is undone by a notice of the embedding that the X server sent before it and the
        // loop has yet to read, so the host releases again until none is left.
        for (int pass = 0; pass < 4; ++pass)
        {
            releaseEmbeddedWindows (*editor);
            runQueuedCalls();
        }
        setVisible (false);
        // What the X server reports late of the hiding is read and answered in this time too.
        const auto quietUntil = juce::Time::getMillisecondCounter() + 300;
        while (juce::Time::getMillisecondCounter() < quietUntil)
            runQueuedCalls();
    }

    juce::AudioProcessorEditor& getEditor() const { return *editor; }

private:
    static void runQueuedCalls()
    {
        auto reached = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
        while (! *reached && juce::Time::getMillisecondCounter() < giveUp)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_TRUE (*reached) << "calls queued for the closing window did not run";
    }

    static void releaseEmbeddedWindows (juce::Component& component)
    {
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
            embedding->removeClient();
        for (auto* child : component.getChildren())
            releaseEmbeddedWindows (*child);
    }

    juce::AudioProcessorEditor* editor;
};
