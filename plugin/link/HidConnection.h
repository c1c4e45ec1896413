#pragma once

#include "plugin/link/HidManager.h"

#include <functional>
#include <memory>

// The one registry of units in the process, counted by the instances that use it: the first
// instance creates it with its HID thread, the last one out deletes it, and a later instance
// starts over with a new one.
class TarnelHidConnection
{
public:
    // Where a new registry finds its units and its clock. By default the platform that the
    // environment selects (simulated units listed in TARNEL_SIMULATED_UNITS, else the real ones)
    // and the system clock; tests hand in a virtual bus of their own.
    struct Backend
    {
        std::function<std::unique_ptr<juce::HidPlatform>()> createPlatform;
        juce::HidSyncClock* clock = nullptr;
    };

    TarnelHidConnection();
    ~TarnelHidConnection();

    TarnelHidConnection (const TarnelHidConnection&) = delete;
    TarnelHidConnection& operator= (const TarnelHidConnection&) = delete;

    // Instance construction: takes one count, creating the connection for the first.
    static TarnelHidManager& acquire();
    // Instance destruction: gives the count back; the last one deletes the connection.
    static void release();

    // The live connection's registry, or null while no instance exists.
    static TarnelHidManager* getManagerIfExists();
    static int getCount();

    // Used by connections created from now on; an empty backend restores the default.
    static void setBackend (Backend backend);

    std::unique_ptr<TarnelHidManager> manager;
    int count = 0;

    static juce::SingletonHolder<TarnelHidConnection, juce::CriticalSection, false> singletonHolder;
};
