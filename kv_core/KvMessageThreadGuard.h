#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace juce
{
// Hosts call construction, destruction and the state calls from threads of their own while JUCE
// runs its message thread. Holding this for the length of such a call keeps the message thread
// out of the model meanwhile; on the message thread itself it does nothing.
class KvMessageThreadGuard
{
public:
    KvMessageThreadGuard()
    {
        if (auto* mm = MessageManager::getInstanceWithoutCreating())
            if (! mm->isThisTheMessageThread())
                lock.emplace();
    }

    KvMessageThreadGuard (const KvMessageThreadGuard&) = delete;
    KvMessageThreadGuard& operator= (const KvMessageThreadGuard&) = delete;

private:
    std::optional<MessageManagerLock> lock;
};
} // namespace juce
