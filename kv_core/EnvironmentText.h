#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
// Environment variables as text. Whoever starts the host sets them, as any bytes; the framework's
// String walks malformed UTF-8 past its end, so a value that is not canonical UTF-8 reads as empty,
// as an unset variable does.
class EnvironmentText
{
public:
    static String read (const char* name);

    // A value as the environment holds it: bytes up to a NUL; none reads as empty.
    static String fromValue (const char* value);
};
} // namespace juce
