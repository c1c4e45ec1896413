#pragma once

#include <memory>

// Counts, as the X server receives them, the requests of every client that put pixels into a
// window: the core PutImage and the shared-memory extension's ShmPutImage, which is how the
// framework draws. A test sees through it whether anything in the process draws at all, without
// any help from the code that draws. Uses the server's RECORD extension over connections of its
// own to the display that DISPLAY names.
class ImageRequestCounter
{
public:
    ImageRequestCounter();
    ~ImageRequestCounter();

    // False when the display or its RECORD extension is not there.
    bool isValid() const;

    // The requests received since construction or the last reset, up to what the server has sent.
    int count();
    void reset();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
