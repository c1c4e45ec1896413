#pragma once

#include <string>

namespace tarnel::test
{
// A runtime folder (XDG_RUNTIME_DIR) of this process's own for as long as the object lives: the
// simulated units it drives are owned within it alone, so test runs side by side, and the user's
// own session, never find each other's units taken. The earlier setting comes back at the end.
class PrivateRuntimeFolder
{
public:
    PrivateRuntimeFolder();
    ~PrivateRuntimeFolder();

    PrivateRuntimeFolder (const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator= (const PrivateRuntimeFolder&) = delete;

    // Empty when no folder could be made; the setting is then left as it was.
    const std::string& path() const { return folder; }

private:
    std::string folder;
    std::string previous;
    bool hadPrevious = false;
};
} // namespace tarnel::test
