/*
 * Makes a new folder readable only by its owner and points XDG_RUNTIME_DIR at it while the object
 * lives. On destruction it restores the earlier value, or unsets the variable if there was none,
 * and deletes the folder.
 */
#include "support/PrivateRuntimeFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tarnel::test
{
PrivateRuntimeFolder::PrivateRuntimeFolder()
{
    // mkdtemp makes it with mode 0700, as a session's runtime folder is.
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-tarnel-runtime-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name (pattern.begin(), pattern.end());
    name.push_back ('\0');
    // On failure folder stays empty and the environment untouched, and the destructor then does
    // nothing.
    if (::mkdtemp (name.data()) == nullptr)
        return;
    folder = name.data();

    // Records whether the variable was set at all, so the destructor can tell unset from set to an
    // empty value.
    if (const auto* earlier = std::getenv ("XDG_RUNTIME_DIR"))
    {
        previous = earlier;
        hadPrevious = true;
    }
    ::setenv ("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

PrivateRuntimeFolder::~PrivateRuntimeFolder()
{
    if (folder.empty())
        return;
    if (hadPrevious)
        ::setenv ("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        ::unsetenv ("XDG_RUNTIME_DIR");
    // Removal errors are ignored, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}
} // namespace tarnel::test
