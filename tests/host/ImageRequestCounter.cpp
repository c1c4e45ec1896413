/*
 * Counts the core PutImage and, where the server has MIT-SHM, ShmPutImage requests of every client
 * by means of the X RECORD extension. A hidden Connection owns two displays: the control one
 * creates, syncs and frees the recording context, and the data one has the context enabled on it,
 * so its replies reach a callback that bumps a counter. The counter moves only inside take(),
 * which count() and reset() call first. When opening fails, the connection is dropped, and the
 * public calls then return 0 or do nothing.
 */
#include "ImageRequestCounter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <chrono>
#include <thread>

namespace
{
// ShmPutImage's minor opcode in the MIT-SHM extension.
constexpr unsigned char shmPutImage = 3;
} // namespace

struct ImageRequestCounter::Connection
{
    Display* control = nullptr;
    Display* data = nullptr;
    XRecordContext context = 0;
    int received = 0;

    // Runs inside XRecordProcessReplies on the data connection. Only client requests are counted,
    // but every record is freed, the start and end markers included.
    static void intercepted (XPointer closure, XRecordInterceptData* recorded)
    {
        if (recorded->category == XRecordFromClient)
            ++reinterpret_cast<Connection*> (closure)->received;
        XRecordFreeData (recorded);
    }

    bool open()
    {
        control = XOpenDisplay (nullptr);
        data = XOpenDisplay (nullptr);
        int major = 0, minor = 0;
        // On failure, any display already opened stays in its field and the destructor closes it.
        if (control == nullptr || data == nullptr || XRecordQueryVersion (control, &major, &minor) == 0)
            return false;

        int shmOpcode = 0, firstEvent = 0, firstError = 0;
        const bool hasShm = XQueryExtension (control, "MIT-SHM", &shmOpcode, &firstEvent, &firstError) != 0;

        XRecordRange* ranges[2] = { XRecordAllocRange(), XRecordAllocRange() };
        ranges[0]->core_requests.first = X_PutImage;
        ranges[0]->core_requests.last = X_PutImage;
        ranges[1]->ext_requests.ext_major.first = static_cast<unsigned char> (shmOpcode);
        ranges[1]->ext_requests.ext_major.last = static_cast<unsigned char> (shmOpcode);
        ranges[1]->ext_requests.ext_minor.first = shmPutImage;
        ranges[1]->ext_requests.ext_minor.last = shmPutImage;
        XRecordClientSpec clients = XRecordAllClients;
        // Without MIT-SHM only the first range is passed, so only core PutImage is counted.
        context = XRecordCreateContext (control, 0, &clients, 1, ranges, hasShm ? 2 : 1);
        XFree (ranges[0]);
        XFree (ranges[1]);
        // The context must exist on the server before the data connection enables it.
        XSync (control, False);
        return context != 0 && XRecordEnableContextAsync (data, context, &Connection::intercepted, reinterpret_cast<XPointer> (this)) != 0;
    }

    // What the server has sent so far: it sends recorded requests as it flushes its clients.
    void take()
    {
        // Five sync-and-read rounds, about 50 ms in all, let the server send what it recorded.
        for (int round = 0; round < 5; ++round)
        {
            XSync (control, False);
            XRecordProcessReplies (data);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    ~Connection()
    {
        if (context != 0)
        {
            XRecordDisableContext (control, context);
            XSync (control, False);
            // Disabling ends the recording, and these replies finish it before the context is
            // freed.
            XRecordProcessReplies (data);
            XRecordFreeContext (control, context);
            XSync (control, False);
        }
        if (data != nullptr)
            XCloseDisplay (data);
        if (control != nullptr)
            XCloseDisplay (control);
    }
};

ImageRequestCounter::ImageRequestCounter()
    : connection (std::make_unique<Connection>())
{
    if (! connection->open())
        connection.reset();
}

ImageRequestCounter::~ImageRequestCounter() = default;

bool ImageRequestCounter::isValid() const
{
    return connection != nullptr;
}

int ImageRequestCounter::count()
{
    if (connection == nullptr)
        return 0;
    connection->take();
    return connection->received;
}

void ImageRequestCounter::reset()
{
    if (connection == nullptr)
        return;
    connection->take();
    connection->received = 0;
}
