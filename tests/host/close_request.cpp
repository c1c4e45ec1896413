// Stands in for a window manager's close button: sends a top-level window a WM_DELETE_WINDOW
// client message.
//   close_request --hold        names the window manager's atoms on the display and keeps them
//                               there until ended: the framework takes a window's protocols from
//                               atoms that already exist, and on a bare X server none do
//   close_request <window id>   asks the window to close
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: close_request --hold | <window id>\n");
        return 2;
    }
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "close_request: no X display\n");
        return 1;
    }
    if (std::strcmp (argv[1], "--hold") == 0)
    {
        XInternAtom (display, "WM_PROTOCOLS", False);
        XInternAtom (display, "WM_DELETE_WINDOW", False);
        XInternAtom (display, "WM_TAKE_FOCUS", False);
        XInternAtom (display, "_NET_WM_PING", False);
        XSync (display, False);
        std::printf ("ready\n");
        std::fflush (stdout);
        for (;;)
            ::pause();
    }

    const auto window = static_cast<Window> (std::strtoul (argv[1], nullptr, 0));

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    XCloseDisplay (display);
    return sent != 0 ? 0 : 1;
}
