/*
 * Passes a value set on any thread to the params hub on the message thread: setValue stores it
 * under a spin lock and queues an async update, whose callback copies the latest value and hands
 * it on.
 */
#include "kv_core/ThreadBarierNonAutomatableParameter.h"

namespace juce
{
ThreadBarierNonAutomatableParameter::ThreadBarierNonAutomatableParameter (KvParamsManager& paramsToUse, int naIndex)
    : params (paramsToUse),
      index (naIndex)
{
}

ThreadBarierNonAutomatableParameter::~ThreadBarierNonAutomatableParameter()
{
    // Drops an undelivered update so the callback never runs on a destroyed object.
    cancelPendingUpdate();
}

void ThreadBarierNonAutomatableParameter::setValue (const var& newValue)
{
    storeValue (newValue);
    triggerAsyncUpdate();
}

void ThreadBarierNonAutomatableParameter::storeValue (const var& newValue)
{
    const SpinLock::ScopedLockType sl (lock);
    value = newValue;
}

void ThreadBarierNonAutomatableParameter::handleAsyncUpdate()
{
    deliverStoredValue();
}

void ThreadBarierNonAutomatableParameter::deliverStoredValue()
{
    var copy;
    {
        const SpinLock::ScopedLockType sl (lock);
        copy = value;
    }
    // Called after the lock is released, so the spin lock is never held while the hub works.
    params.setNonAutomatableParamValue (nullptr, index, copy);
}
} // namespace juce
