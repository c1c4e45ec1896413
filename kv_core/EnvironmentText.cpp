/*
 * Turns environment variable bytes into a String, giving empty for an unset variable or bytes that
 * fail the UTF-8 check.
 */
#include "kv_core/EnvironmentText.h"

#include "kv_core/KvValueTreeReader.h"

#include <cstdlib>
#include <cstring>

namespace juce
{
String EnvironmentText::read (const char* name)
{
    // getenv gives null for an unset name, which fromValue turns into an empty String.
    return fromValue (std::getenv (name));
}

String EnvironmentText::fromValue (const char* value)
{
    if (value == nullptr || ! KvValueTreeReader::isValidUtf8 (value, std::strlen (value)))
        return {};
    return String::fromUTF8 (value);
}
} // namespace juce
