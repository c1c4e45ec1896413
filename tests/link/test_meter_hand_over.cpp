/*
 * Tests MeterHandOver, which carries meter frames pushed on one thread to a callback on the
 * message thread. Unpaced, every pushed frame is delivered by message, in order. Paced, frames
 * wait for deliverPending unless mostWaiting of them pile up, which sends them by message instead.
 * A late reader gets an unbroken run ending at the newest frame, and a frame written during a read
 * must never arrive mixed.
 */
#include <gtest/gtest.h>

#include "plugin/link/MeterHandOver.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>
#include <vector>

using tarnel::test::pumpPending;
using Frame = MeterHandOver::Frame;

namespace
{
// A frame whose every value is its number, so a frame mixed from two shows.
Frame frameNumber (int n)
{
    Frame frame;
    frame.fill (static_cast<float> (n));
    return frame;
}

struct Received
{
    std::vector<int> numbers;
    bool anyMixed = false;

    void operator() (const Frame& frame)
    {
        // anyMixed turns true as soon as any value differs from frame[0], which a frame mixed from
        // two would show.
        for (const auto value : frame)
            anyMixed = anyMixed || value != frame[0];
        // frame[0] stands for the frame's number.
        numbers.push_back (static_cast<int> (frame[0]));
    }
};

std::vector<int> numbersFrom (int first, int last)
{
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.push_back (n);
    return numbers;
}
} // namespace

TEST (MeterHandOver, OnItsOwnEveryFrameArrivesByMessageInOrder)
{
    Received received;
    MeterHandOver handOver ([&received] (const Frame& f) { received (f); });

    // Frames that arrive faster than the message thread runs are all delivered, none folded into
    // the latest: the graph takes one sample from each.
    std::thread hid (
        [&handOver]
        {
            for (int n = 1; n <= 5; ++n)
                handOver.push (frameNumber (n));
        });
    // Joined first, so all five pushes are done and still nothing arrives until the message loop
    // runs.
    hid.join();
    EXPECT_TRUE (received.numbers.empty());

    pumpPending();
    EXPECT_EQ (received.numbers, numbersFrom (1, 5));
}

TEST (MeterHandOver, WhilePacedFramesWaitForTheDisplayFrameAndArriveThereInOrder)
{
    Received received;
    MeterHandOver handOver ([&received] (const Frame& f) { received (f); });
    handOver.setPaced (true);

    // One short of mostWaiting, so no message is sent and pumping delivers nothing.
    for (int n = 1; n < MeterHandOver::mostWaiting; ++n)
        handOver.push (frameNumber (n));
    pumpPending();
    EXPECT_TRUE (received.numbers.empty()) << "no message of its own while a display collects";

    // deliverPending hands over every waiting frame in order, and a second call finds none.
    handOver.deliverPending();
    EXPECT_EQ (received.numbers, numbersFrom (1, MeterHandOver::mostWaiting - 1));

    handOver.deliverPending();
    EXPECT_EQ (received.numbers.size(), static_cast<size_t> (MeterHandOver::mostWaiting - 1)) << "nothing twice";
}

TEST (MeterHandOver, FramesAPacingDisplayLeavesWaitingArriveByMessage)
{
    Received received;
    MeterHandOver handOver ([&received] (const Frame& f) { received (f); });
    handOver.setPaced (true);

    // Reaching mostWaiting frames sends them by message even while paced.
    for (int n = 1; n <= MeterHandOver::mostWaiting; ++n)
        handOver.push (frameNumber (n));
    pumpPending();
    EXPECT_EQ (received.numbers, numbersFrom (1, MeterHandOver::mostWaiting));
}

TEST (MeterHandOver, ALateReaderGetsTheNewestFramesInOrder)
{
    Received received;
    MeterHandOver handOver ([&received] (const Frame& f) { received (f); });
    handOver.setPaced (true);

    // Seven more than capacity, so not every frame can still be waiting.
    const int pushed = MeterHandOver::capacity + 7;
    for (int n = 1; n <= pushed; ++n)
        handOver.push (frameNumber (n));
    handOver.deliverPending();

    ASSERT_FALSE (received.numbers.empty());
    EXPECT_EQ (received.numbers.back(), pushed);
    // The delivered numbers must run consecutively up to the newest, with at least capacity - 1 of
    // them.
    EXPECT_EQ (received.numbers, numbersFrom (received.numbers.front(), pushed));
    EXPECT_GE (received.numbers.size(), static_cast<size_t> (MeterHandOver::capacity - 1));
    pumpPending();
    EXPECT_EQ (received.numbers.back(), pushed) << "the messages posted meanwhile deliver nothing again";
}

TEST (MeterHandOver, FramesWrittenWhileTheyAreReadAreNeverDeliveredMixed)
{
    Received received;
    MeterHandOver handOver ([&received] (const Frame& f) { received (f); });
    handOver.setPaced (true);

    // 20000 pushes race reads by deliverPending on this thread; frames may be skipped but never
    // torn, repeated or reordered.
    constexpr int pushed = 20000;
    std::atomic<bool> done { false };
    std::thread hid (
        [&]
        {
            for (int n = 1; n <= pushed; ++n)
                handOver.push (frameNumber (n));
            done = true;
        });
    while (! done)
        handOver.deliverPending();
    hid.join();
    // Collects the frames left after the writer finished, by direct call and by message.
    handOver.deliverPending();
    pumpPending();

    EXPECT_FALSE (received.anyMixed);
    ASSERT_FALSE (received.numbers.empty());
    EXPECT_EQ (received.numbers.back(), pushed);
    // Strictly increasing: no frame twice and none out of order.
    for (size_t i = 1; i < received.numbers.size(); ++i)
        ASSERT_LT (received.numbers[i - 1], received.numbers[i]) << "at " << i;
}
