#include "support/XvfbDisplay.h"

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarnel::test
{
namespace
{
// Without a window manager some atoms a window names do not exist, and Xlib's default handler
// ends the process over the error that follows. A host or the Standalone app installs its own
// handler; the tests ignore such errors the same way.
int ignoreXError (void*, void*)
{
    return 0;
}

void installXErrorHandler()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
            setHandler (&ignoreXError);
}

class XvfbServer
{
public:
    XvfbServer()
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return;

        // Xvfb picks a free display number and writes it to the pipe once it accepts clients.
        const std::string fd = std::to_string (fds[1]);
        const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr };
        if (::posix_spawnp (&pid, "Xvfb", nullptr, nullptr, const_cast<char* const*> (argv), environ) != 0)
            pid = -1;
        ::close (fds[1]);

        std::string number;
        pollfd readable { fds[0], POLLIN, 0 };
        char c = 0;
        while (pid > 0 && ::poll (&readable, 1, 10000) > 0 && ::read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close (fds[0]);

        if (! number.empty())
        {
            ::setenv ("DISPLAY", (":" + number).c_str(), 1);
            installXErrorHandler();
        }
        running = ! number.empty();
    }

    ~XvfbServer()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
    }

    XvfbServer (const XvfbServer&) = delete;
    XvfbServer& operator= (const XvfbServer&) = delete;

    pid_t pid = -1;
    bool running = false;
};
} // namespace

bool useOwnXDisplay()
{
    static XvfbServer server;
    return server.running;
}
} // namespace tarnel::test
