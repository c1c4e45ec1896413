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
// It stays open while any watch lives, so a host that unloads the plug-in keeps no connection of
// ours. Message thread only, as the watches are.
struct OwnDisplay
{
    ::Display* display = nullptr;
    int users = 0;
};

OwnDisplay& ownDisplay()
{
    static OwnDisplay own;
    return own;
}

void useOwnDisplay()
{
    auto& own = ownDisplay();
    if (own.users++ == 0)
        own.display = XOpenDisplay (nullptr);
}

void releaseOwnDisplay()
{
    auto& own = ownDisplay();
    if (--own.users == 0 && own.display != nullptr)
    {
        XCloseDisplay (own.display);
        own.display = nullptr;
    }
}

// Viewable: the window and every window it lies in are mapped.
bool isViewable (void* nativeHandle)
{
    auto* display = ownDisplay().display;
    if (display == nullptr || nativeHandle == nullptr)
        return true;

    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, (::Window) reinterpret_cast<pointer_sized_uint> (nativeHandle), &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
}
#else
void useOwnDisplay() {}
void releaseOwnDisplay() {}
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
    useOwnDisplay();
    startTimer (checkIntervalMs);
}

WindowShowingWatch::~WindowShowingWatch()
{
    stopTimer();
    releaseOwnDisplay();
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
