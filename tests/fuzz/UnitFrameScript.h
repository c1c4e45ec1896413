#pragma once

// The form of a unit-frames fuzz input, shared by the harness and its seed writer: a sequence of
// steps, each starting with one byte. A byte below firstAction is the length of an input report
// whose bytes follow (fewer when the input ends first), so reports come short, exact and long;
// the other bytes are what else happens around the HID thread's reports.
#include <juce_core/juce_core.h>

namespace fuzz::unitFrames
{
enum Action : juce::uint8
{
    firstAction = 0xf0,
    deliverPosted = firstAction, // the message thread takes what the bridge posted
    secondPasses,                // a second on the sync clock: echo watchdogs and gesture ends
    beginLoading,                // a restore starts
    endLoading,                  // and ends
    revert,                      // the user reverts the unit's settings
    viewWrite,                   // a view writes: an index byte and a position byte follow
    switchWrite,                 // a view writes a switch: a switch byte and a value byte follow
    reattach,                    // the unit closes, its bridge is released at once, and a new one attached
};
} // namespace fuzz::unitFrames
