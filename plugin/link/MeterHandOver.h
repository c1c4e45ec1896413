#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// Carries the meter values of the unit's frames from the HID thread to the message thread, every
// frame and in order. On its own, each frame posts a message. While an open window paces it, the
// HID thread posts nothing and the window collects, on each frame of the display, the frames that
// arrived since the last: the message thread is woken once for both, where it was woken twice.
// A window that stops collecting (its display frames stop) does not stall the meters: once a few
// frames wait, they are posted again.
class MeterHandOver final : private juce::AsyncUpdater
{
public:
    static constexpr int numValues = 18;
    // Frames a late message thread can still be handed; older ones are dropped.
    static constexpr int capacity = 16;
    // Frames that may wait for a display frame before they are posted after all.
    static constexpr int mostWaiting = 4;

    using Frame = std::array<float, numValues>;

    // deliver runs on the message thread, once per frame.
    explicit MeterHandOver (std::function<void (const Frame&)> deliver);
    ~MeterHandOver() override;

    MeterHandOver (const MeterHandOver&) = delete;
    MeterHandOver& operator= (const MeterHandOver&) = delete;

    // HID thread.
    void push (const Frame& values);

    // Message thread: delivers every frame not delivered yet, oldest first.
    void deliverPending();

    // Message thread: while paced, push posts nothing until mostWaiting frames wait.
    void setPaced (bool shouldBePaced) { paced.store (shouldBePaced); }

    // Any thread, once the unit is gone: nothing is delivered any more, not even the frames still
    // waiting, so the unit's last values cannot light the meters again after they were reset.
    void close() { closed.store (true); }

private:
    void handleAsyncUpdate() override { deliverPending(); }

    const std::function<void (const Frame&)> deliver;
    std::array<std::array<std::atomic<float>, numValues>, capacity> slots {};
    std::atomic<std::uint64_t> written { 0 };   // frames pushed
    std::atomic<std::uint64_t> delivered { 0 }; // frames delivered or dropped; message thread writes
    std::atomic<bool> paced { false };
    std::atomic<bool> closed { false };
};
