#include "kv_core/HidEchoWatchdog.h"

namespace juce
{
HidEchoWatchdog::HidEchoWatchdog (HidRawExchange& exchangeToUse, HidSyncClock& clockToUse)
    : exchange (exchangeToUse),
      clock (clockToUse),
      timer (clock.createTimer ([this] { timerFired(); }))
{
}

HidEchoWatchdog::~HidEchoWatchdog()
{
    timer.reset();
}

void HidEchoWatchdog::wrote() noexcept
{
    // Most writes find the watchdog armed already; only the first of a run starts the timer.
    dueMs.store (clock.getMilliseconds() + periodMs, std::memory_order_release);
    if (! armed.load() && ! armed.exchange (true))
        timer->start (periodMs);
}

void HidEchoWatchdog::timerFired()
{
    if (! exchange.isInFlight())
    {
        disarm();
        return;
    }

    const auto now = clock.getMilliseconds();
    const auto due = dueMs.load();
    if (now < due)
    {
        // A later write moved the deadline.
        timer->start (static_cast<int> (due - now));
        return;
    }

    switch (exchange.watchdog())
    {
        case HidRawExchange::WatchdogStep::idle:
        case HidRawExchange::WatchdogStep::confirmed: disarm(); return;

        case HidRawExchange::WatchdogStep::queuedAgain:
        case HidRawExchange::WatchdogStep::newerPending: break;
    }

    // Keep looking every period for as long as nobody writes the value.
    dueMs.store (now + periodMs);
    timer->start (periodMs);
}

void HidEchoWatchdog::disarm()
{
    timer->stop();
    armed.store (false);

    // A write that came while the timer was being stopped saw it armed and left it alone.
    if (exchange.isInFlight() && ! armed.exchange (true))
    {
        const auto remaining = dueMs.load() - clock.getMilliseconds();
        timer->start (static_cast<int> (jlimit<int64> (1, periodMs, remaining)));
    }
}
} // namespace juce
