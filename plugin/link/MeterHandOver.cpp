#include "plugin/link/MeterHandOver.h"

MeterHandOver::MeterHandOver (std::function<void (const Frame&)> deliverToUse)
    : deliver (std::move (deliverToUse))
{
}

MeterHandOver::~MeterHandOver()
{
    cancelPendingUpdate();
}

void MeterHandOver::push (const Frame& values)
{
    if (closed.load())
        return;

    const auto index = written.load (std::memory_order_relaxed);

    // The reader checks `written` after reading a slot. Each value is a release: a reader that sees
    // one also sees the count that says its slot is being written again.
    auto& slot = slots[static_cast<size_t> (index % capacity)];
    for (size_t i = 0; i < values.size(); ++i)
        slot[i].store (values[i], std::memory_order_release);
    written.store (index + 1, std::memory_order_release);

    if (! paced.load (std::memory_order_relaxed) || index + 1 - delivered.load (std::memory_order_relaxed) >= mostWaiting)
        triggerAsyncUpdate();
}

void MeterHandOver::deliverPending()
{
    auto next = delivered.load (std::memory_order_relaxed);
    for (;;)
    {
        const auto end = written.load (std::memory_order_acquire);
        if (next >= end)
            break;
        // Too late for the oldest: their slots hold newer frames, or will before they are read.
        if (end - next >= capacity)
            next = end - (capacity - 1);

        Frame frame;
        const auto& slot = slots[static_cast<size_t> (next % capacity)];
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = slot[i].load (std::memory_order_acquire);

        // A slot written over while it was read is dropped; the loop goes on with newer frames.
        const auto overwritten = written.load (std::memory_order_acquire) - next >= capacity;
        ++next;
        delivered.store (next, std::memory_order_relaxed);
        if (! overwritten && ! closed.load())
            deliver (frame);
    }
}
