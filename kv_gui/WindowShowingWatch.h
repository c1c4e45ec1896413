#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce
{
// Tells a component when its window goes off screen and comes back: hidden, minimised, or
// embedded in a host window that the host has hidden (several hosts hide a plug-in's window
// instead of closing it). The framework sees only the first two; the window system also knows
// whether every window that ours lies in is mapped. Looks a few times a second; a component
// without a window yet is taken as showing. Message thread only.
class WindowShowingWatch : private Timer
{
public:
    static constexpr int checkIntervalMs = 250;

    // onChange hears the new state each time it changes; the watch starts as showing.
    WindowShowingWatch (Component& watched, std::function<void (bool showing)> onChange);
    ~WindowShowingWatch() override;

    bool isWindowShowing() const noexcept { return showing; }

    // Looks at once, as the timer does.
    void check();

    // Whether the component is on screen now; true when it has no window. Asks the window system
    // only while a watch lives.
    static bool isOnScreen (Component& component);

private:
    void timerCallback() override { check(); }

    Component& component;
    std::function<void (bool)> changed;
    bool showing = true;
};
} // namespace juce
