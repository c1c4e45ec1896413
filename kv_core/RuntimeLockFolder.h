#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
// Where this user's lock files live (HidOwnershipLock), for units that have no device node to lock:
// every process of the user on this computer finds the same folder, and no other user can put a
// file or a link into it.
class RuntimeLockFolder
{
public:
    // The user's runtime folder (XDG_RUNTIME_DIR) when it is an absolute path to a real directory
    // of this user's that nobody else may enter; else "kv-tarnel-<uid>" in the shared temporary
    // folder, made with mode 0700 if missing and used only on the same terms. None when neither
    // is safe.
    static File find();
    static File find (const String& runtimeDirSetting, const File& sharedTempRoot);

    // The named file in the folder, made with mode 0600 if missing. None when the folder is none,
    // the name is not a plain file name, or what is there is not a file of this user's (a link
    // planted there is not followed).
    static File createLockFile (const File& folder, const String& name);
};
} // namespace juce
