/*
 * Walks the X window tree below a top-level window, top-down, and enlarges each window whose only
 * child is bigger than it. It works on a display connection opened just for this.
 */
#include "support/EmbeddedWindows.h"

#include <X11/Xlib.h>

namespace tarnel::test
{
namespace
{
void fitBelow (Display* display, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // If the tree can't be queried there are no children to walk.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;

    XWindowAttributes own {}, child {};
    // Only a window with exactly one child is resized, and it takes both of the child's
    // dimensions. A 1 x 1 container around a 400 x 300 child becomes 400 x 300.
    if (count == 1 && XGetWindowAttributes (display, window, &own) != 0 && XGetWindowAttributes (display, children[0], &child) != 0 &&
        (child.width > own.width || child.height > own.height))
        XResizeWindow (display, window, static_cast<unsigned int> (child.width), static_cast<unsigned int> (child.height));

    // Recurses after resizing this level, so each container is fitted before the ones inside it.
    for (unsigned int i = 0; i < count; ++i)
        fitBelow (display, children[i]);
    if (children != nullptr)
        XFree (children);
}
} // namespace

void fitContainersToEmbeddedWindows (unsigned long topLevelWindow)
{
    // A connection of its own, so the framework's event handling never sees these requests.
    if (auto* display = XOpenDisplay (nullptr))
    {
        fitBelow (display, topLevelWindow);
        // Waits until the server has handled every resize before the connection closes.
        XSync (display, False);
        XCloseDisplay (display);
    }
}
} // namespace tarnel::test
