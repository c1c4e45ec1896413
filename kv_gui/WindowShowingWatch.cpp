#include "kv_gui/WindowShowingWatch.h"

#if JUCE_LINUX || JUCE_BSD
  #include <X11/Xlib.h>
#endif

namespace juce
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// A connection of our own for asking about our windows: the framework keeps its own to itself.
// Opened on first use and kept for the life of the process.
::Display* ownDisplay()
{
    static ::Display* display = XOpenDisplay (nullptr);
    return display;
}

// Viewable: the window and every window it lies in are mapped.
bool isViewable (void* nativeHandle)
{
    auto* display = ownDisplay();
    if (display == nullptr || nativeHandle == nullptr)
        return true;

    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, (::Window) reinterpret_cast<pointer_sized_uint> (nativeHandle), &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
}
#else
bool isViewable (void*)
{
    return true;
}
#endif
} // namespace

WindowShowingWatch::WindowShowingWatch (Component& watched, std::function<void (bool)> onChange)
    : component (watched),
      changed (std::move (onChange))
{
    startTimer (checkIntervalMs);
}

WindowShowingWatch::~WindowShowingWatch()
{
    stopTimer();
}

bool WindowShowingWatch::isOnScreen (Component& c)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return true;
    return c.isShowing() && isViewable (peer->getNativeHandle());
}

void WindowShowingWatch::check()
{
    const bool now = isOnScreen (component);

    if (now == showing)
        return;
    showing = now;
    if (changed != nullptr)
        changed (showing);
}
} // namespace juce
