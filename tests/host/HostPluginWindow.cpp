// Before X's declarations, whose macros clash with its names.
#include <gtest/gtest.h>

// The framework's X declarations, for its display connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostPluginWindow.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <memory>

namespace
{
// The framework reads X events only when its connection has new input. A release waits for the X
// server's answer, and the events read with that answer wait in the connection's queue, unseen,
// until something else arrives: among them a notice of the embedding sent before the release,
// which would undo it. They are handled here, as new input would have them handled.
void handleQueuedXEvents()
{
    if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
    {
        XSync (display, False);
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
    }
}

void runQueuedCalls()
{
    handleQueuedXEvents();
    auto reached = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
    while (! *reached && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (*reached) << "calls queued for the closing window did not run";
}

void releaseEmbeddedWindows (juce::Component& component)
{
    if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
        embedding->removeClient();
    for (auto* child : component.getChildren())
        releaseEmbeddedWindows (*child);
}
} // namespace

HostPluginWindow::~HostPluginWindow()
{
    // A release is undone by a notice of the embedding that the X server sent before it, so the
    // host releases again until none is left.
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
    handleQueuedXEvents();
    runQueuedCalls();
}
