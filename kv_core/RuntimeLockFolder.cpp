#include "kv_core/RuntimeLockFolder.h"

#include "kv_core/EnvironmentText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace juce
{
namespace
{
// A directory, not a link to one, that belongs to this user and that nobody else may enter, so
// nobody else can place a file or a link in it.
bool isPrivateDirectory (const File& folder)
{
    struct stat info
    {
    };
    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}
} // namespace

File RuntimeLockFolder::find()
{
    return find (EnvironmentText::read ("XDG_RUNTIME_DIR"), File ("/tmp"));
}

File RuntimeLockFolder::find (const String& runtimeDirSetting, const File& sharedTempRoot)
{
    if (File::isAbsolutePath (runtimeDirSetting))
    {
        const File runtimeDir (runtimeDirSetting);
        if (isPrivateDirectory (runtimeDir))
            return runtimeDir;
    }

    if (sharedTempRoot == File())
        return {};

    // Anyone may have made this name first; it is used only if it turns out to be ours and private.
    const auto own = sharedTempRoot.getChildFile ("kv-tarnel-" + String (static_cast<int64> (::geteuid())));
    if (::mkdir (own.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateDirectory (own) ? own : File();
}

File RuntimeLockFolder::createLockFile (const File& folder, const String& name)
{
    if (folder == File() || name.isEmpty() || name == "." || name == ".." || name.containsChar ('/'))
        return {};

    const auto file = folder.getChildFile (name);
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0)
        return {};

    struct stat info
    {
    };
    const bool usable = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid();
    ::close (fd);
    return usable ? file : File();
}
} // namespace juce
