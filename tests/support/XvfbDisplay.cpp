#include "support/XvfbDisplay.h"

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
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
        // A display number of our own, far from :0, which tests without a display of their own
        // (and hosts) fall back to; a number in use makes that server quit, and the next is tried.
        const int base = 3000 + static_cast<int> (::getpid() % 20000);
        for (int attempt = 0; attempt < 20 && ! running; ++attempt)
            running = start (base + attempt * 1009 % 30000);
        if (running)
            installXErrorHandler();
    }

    ~XvfbServer() { stop(); }

    XvfbServer (const XvfbServer&) = delete;
    XvfbServer& operator= (const XvfbServer&) = delete;

    bool running = false;

private:
    bool start (int display)
    {
        const std::string name = ":" + std::to_string (display);
        if (::access (("/tmp/.X11-unix/X" + std::to_string (display)).c_str(), F_OK) == 0)
            return false;

        int fds[2];
        if (::pipe (fds) != 0)
            return false;

        // Xvfb writes the display number to the pipe once it accepts clients. It ends with its last
        // client, so a test process that dies leaves no server behind, and it holds none of the
        // test's output pipes, so a runner waiting for them is never kept waiting.
        const std::string fd = std::to_string (fds[1]);
        const char* argv[] = { "Xvfb",         name.c_str(), "-displayfd", fd.c_str(),   "-screen", "0",
                               "1920x1200x24", "-nolisten",  "tcp",        "-terminate", nullptr };
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init (&actions);
        for (int stdFd = 0; stdFd <= 2; ++stdFd)
            ::posix_spawn_file_actions_addopen (&actions, stdFd, "/dev/null", stdFd == 0 ? O_RDONLY : O_WRONLY, 0);
        ::posix_spawn_file_actions_addclose (&actions, fds[0]);
        if (::posix_spawnp (&pid, "Xvfb", &actions, nullptr, const_cast<char* const*> (argv), environ) != 0)
            pid = -1;
        ::posix_spawn_file_actions_destroy (&actions);
        ::close (fds[1]);

        std::string number;
        pollfd readable { fds[0], POLLIN, 0 };
        char c = 0;
        while (pid > 0 && ::poll (&readable, 1, 10000) > 0 && ::read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close (fds[0]);

        if (number.empty())
        {
            stop();
            return false;
        }
        ::setenv ("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    void stop()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }

    pid_t pid = -1;
};
} // namespace

bool useOwnXDisplay()
{
    static XvfbServer server;
    return server.running;
}
} // namespace tarnel::test
