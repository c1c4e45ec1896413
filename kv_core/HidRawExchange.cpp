/*
 * Holds a pending raw value and an in-flight raw value in one 64-bit atomic word, pending in the
 * upper 32 bits and in flight in the lower 32. Each step uses a compare-exchange loop, and a
 * failed exchange reloads the word and works out the step again. unitRaw records what the unit
 * last showed, and receivedRaw records the latest change made on the unit.
 */
#include "kv_core/HidRawExchange.h"

namespace juce
{
std::uint64_t HidRawExchange::pack (int pending, int sent) noexcept
{
    // The cast through uint32 stops none from sign-extending into the upper half. For example,
    // pack (5, none) gives 0x00000005FFFFFFFF.
    return (static_cast<std::uint64_t> (static_cast<std::uint32_t> (pending)) << 32) | static_cast<std::uint32_t> (sent);
}

int HidRawExchange::pendingOf (std::uint64_t word) noexcept
{
    // Reverses pack, so 0xFFFFFFFF in either half reads back as none.
    return static_cast<int> (static_cast<std::uint32_t> (word >> 32));
}

int HidRawExchange::sentOf (std::uint64_t word) noexcept
{
    return static_cast<int> (static_cast<std::uint32_t> (word));
}

int HidRawExchange::getPendingRaw() const noexcept
{
    return pendingOf (link.load());
}

int HidRawExchange::getSentRaw() const noexcept
{
    return sentOf (link.load());
}

void HidRawExchange::offer (int raw) noexcept
{
    // Negative raw values are ignored, so none itself can never be offered.
    if (raw < 0)
        return;

    auto word = link.load();
    for (;;)
    {
        const int sent = sentOf (word);
        // What the unit will end up showing is the value in flight, else the value it shows now.
        const int settled = sent != none ? sent : unitRaw.load();
        // A value the unit ends up showing anyway needs no write, except a re-send the watchdog
        // queued for the value in flight.
        const int pending = raw != settled ? raw : (pendingOf (word) == sent ? sent : none);

        // When the pending half already holds the result, no exchange is needed. Example: the unit
        // shows 1, nothing is in flight and 0 is pending, so offer (1) drops the 0. After the
        // watchdog has queued 3 again (pending 3, sent 3), offer (3) keeps the 3.
        if (pending == pendingOf (word) || link.compare_exchange_weak (word, pack (pending, sent)))
            return;
    }
}

void HidRawExchange::queue (int raw) noexcept
{
    if (raw < 0)
        return;

    auto word = link.load();
    // Replaces any pending value and keeps the in-flight half as it stands.
    while (! link.compare_exchange_weak (word, pack (raw, sentOf (word))))
    {
    }
}

int HidRawExchange::takePending() noexcept
{
    auto word = link.load();
    for (;;)
    {
        const int pending = pendingOf (word);
        if (pending == none)
            return none;
        // The pending value becomes the only value in flight, replacing any that was there.
        if (link.compare_exchange_weak (word, pack (none, pending)))
            return pending;
    }
}

HidRawExchange::Reading HidRawExchange::readFromUnit (int raw) noexcept
{
    if (raw < 0)
        return Reading::unchanged;

    // Only this thread puts a value in flight, so what is seen here stays in flight unless the
    // watchdog ends it, which it does only for the value the unit already showed.
    auto word = link.load();
    const int sent = sentOf (word);

    // While something is in flight, only that value confirms, and any other reading is treated as
    // the unit not having taken it yet.
    if (sent != none)
    {
        if (raw != sent)
            return Reading::ignored;

        unitRaw.store (raw);
        // The loop stops once the in-flight value has changed, for example after the watchdog
        // ended it. Any pending value is kept.
        while (sentOf (word) == sent && ! link.compare_exchange_weak (word, pack (pendingOf (word), none)))
        {
        }
        return Reading::confirmed;
    }

    // With nothing in flight, only a value that differs from the last reading counts as a change
    // made on the unit.
    if (raw == unitRaw.load())
        return Reading::unchanged;

    unitRaw.store (raw);
    receivedRaw.store (raw);
    return Reading::changedOnUnit;
}

HidRawExchange::Reading HidRawExchange::readWhileHeld (int raw) noexcept
{
    auto word = link.load();
    const int pending = pendingOf (word);
    // Falls back to readFromUnit when nothing is held, or when a value is already in flight.
    if (raw < 0 || pending == none || sentOf (word) != none)
        return readFromUnit (raw);

    if (raw != pending)
        return Reading::ignored;

    // A hub change that came meanwhile stays pending.
    unitRaw.store (raw);
    // This is a single strong exchange, because a spurious failure would leave a value the unit
    // already shows pending for a needless write.
    link.compare_exchange_strong (word, pack (none, none));
    return Reading::confirmed;
}

HidRawExchange::WatchdogStep HidRawExchange::watchdog() noexcept
{
    auto word = link.load();
    for (;;)
    {
        const int pending = pendingOf (word);
        const int sent = sentOf (word);

        if (sent == none)
            return WatchdogStep::idle;

        // The unit already shows the in-flight value, so it is confirmed without waiting for a
        // frame to do it.
        if (sent == unitRaw.load())
        {
            if (link.compare_exchange_weak (word, pack (pending, none)))
                return WatchdogStep::confirmed;
            continue;
        }

        // The newer pending value will be written anyway, so nothing is re-sent over it.
        if (pending != none)
            return WatchdogStep::newerPending;

        // Setting pending equal to sent marks a re-send, which offer then keeps when the same
        // value is offered again.
        if (link.compare_exchange_weak (word, pack (sent, sent)))
            return WatchdogStep::queuedAgain;
    }
}
} // namespace juce
