#pragma once

#include "kv_core/KvParamsManager.h"

namespace juce
{
// Hands a value that only the hardware link sets (such as "IS CONNECTED") from any thread
// to the hub on the message thread, with no source. Values set before a delivery collapse into the
// latest; the lock is held only while a var is copied.
class ThreadBarierNonAutomatableParameter final : private AsyncUpdater
{
public:
    ThreadBarierNonAutomatableParameter (KvParamsManager& params, int naIndex);
    ~ThreadBarierNonAutomatableParameter() override;

    ThreadBarierNonAutomatableParameter (const ThreadBarierNonAutomatableParameter&) = delete;
    ThreadBarierNonAutomatableParameter& operator= (const ThreadBarierNonAutomatableParameter&) = delete;

    // Any thread.
    void setValue (const var& newValue);

    int getIndex() const noexcept { return index; }

private:
    void handleAsyncUpdate() override;
    void storeValue (const var& newValue);
    void deliverStoredValue();

    KvParamsManager& params;
    const int index;
    SpinLock lock;
    var value;
};
} // namespace juce
