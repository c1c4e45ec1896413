#include <gtest/gtest.h>

#include "kv_core/HidOwnershipLock.h"
#include "kv_core/HidrawPlatform.h"
#include "kv_core/RuntimeLockFolder.h"
#include "plugin/link/HidManager.h"
#include "support/FakeHidrawTree.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace juce;
using tarnel::test::FakeHidrawTree;
using tarnel::test::pumpFor;
using tarnel::test::pumpUntil;
using Info = TarnelHidManager::ConnectionInfo;

namespace
{
constexpr int unitSerial = 258;

// Stands in for a bridge: tells whether its unit is open for it.
struct Owner : HidDevice::Listener
{
    void hidDeviceReceiveCallback (const uint8*, int, uint8*&, int&) override {}
    void hidConnectionCallback (bool isConnected) override { connected = isConnected; }

    std::atomic<bool> connected { false };
};

// Units on the fake tree (nodes hidraw0, hidraw1, ...), each sending a main frame with its
// serial every few milliseconds to every open of its node, as hidraw hands each reader every
// report.
class PlayedUnit
{
public:
    explicit PlayedUnit (std::vector<int> serialsToPlay = { unitSerial })
        : serials (std::move (serialsToPlay))
    {
        for (size_t i = 0; i < serials.size(); ++i)
            tree.addDevice (nodeName (i), tarnel::test::unitVendorId, tarnel::test::unitProductId, static_cast<int> (i) + 1);
        player = std::thread (
            [this]
            {
                std::array<uint8, 256> drain {};
                while (! stop)
                {
                    for (size_t i = 0; i < serials.size(); ++i)
                    {
                        std::array<uint8, 64> frame {};
                        frame[1] = static_cast<uint8> (serials[i] >> 8);
                        frame[2] = static_cast<uint8> (serials[i] & 0xFF);
                        for (auto fd : tree.unitEnds (nodeName (i)))
                        {
                            ::send (fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                            while (::recv (fd, drain.data(), drain.size(), MSG_DONTWAIT) > 0)
                            {
                            }
                        }
                    }
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }
            });
    }

    ~PlayedUnit()
    {
        stop = true;
        player.join();
    }

    PlayedUnit (const PlayedUnit&) = delete;
    PlayedUnit& operator= (const PlayedUnit&) = delete;

    std::unique_ptr<TarnelHidManager> makeRegistry()
    {
        return std::make_unique<TarnelHidManager> (std::make_unique<HidrawPlatform> (tree.options()));
    }

    File node (size_t index = 0) const { return tree.nodeFile (nodeName (index)); }

    // How many opens of the units' nodes are live: the unit's end of a closed one hangs up.
    int openCount()
    {
        int live = 0;
        for (size_t i = 0; i < serials.size(); ++i)
        {
            for (auto fd : tree.unitEnds (nodeName (i)))
            {
                pollfd end { fd, 0, 0 };
                if (::poll (&end, 1, 0) == 0 || (end.revents & (POLLHUP | POLLERR)) == 0)
                    ++live;
            }
        }
        return live;
    }

private:
    static String nodeName (size_t index) { return "hidraw" + String (static_cast<int> (index)); }

    const std::vector<int> serials;
    FakeHidrawTree tree;
    std::atomic<bool> stop { false };
    std::thread player;
};

// The registry lists the unit with its serial read.
bool sees (const TarnelHidManager& registry)
{
    const auto list = registry.getConnectionList();
    return list.size() == 1 && list[0].serial == unitSerial && list[0].owner == nullptr;
}

int statusIn (const TarnelHidManager& registry)
{
    const auto list = registry.getConnectionList();
    return list.size() == 1 ? list[0].status : -1;
}

// Claims the unit for the owner and waits until the unit is open for it.
bool attaches (TarnelHidManager& registry, Owner& owner, int rememberedSerial)
{
    int taken = 0;
    return registry.connect (&owner, rememberedSerial, taken) && taken == unitSerial && pumpUntil ([&] { return owner.connected.load(); });
}

// A registry that may not take the unit: the unit is busy in its list, neither a remembered nor
// an unremembered connect takes it, and it does not count as idle (no device selector pops up).
void expectOwnedElsewhere (TarnelHidManager& registry)
{
    Owner owner;
    int taken = 0;
    EXPECT_EQ (statusIn (registry), TarnelHidManager::busy);
    EXPECT_FALSE (registry.connect (&owner, unitSerial, taken));
    EXPECT_FALSE (registry.connect (&owner, 0, taken));
    EXPECT_FALSE (registry.hasIdleUnit());
    pumpFor (50);
    EXPECT_FALSE (owner.connected.load());
    registry.disconnect (&owner); // should it have taken the unit after all
}
} // namespace

TEST (HidOwnershipLock, OneHolderPerUnit)
{
    const auto file = File::createTempFile ("unit-lock");
    ASSERT_TRUE (file.create());

    HidOwnershipLock first, second;
    EXPECT_TRUE (HidOwnershipLock::isFree (file));
    ASSERT_TRUE (first.tryAcquire (file));
    EXPECT_TRUE (first.tryAcquire (file)) << "a holder keeps its claim";
    EXPECT_FALSE (HidOwnershipLock::isFree (file));
    EXPECT_FALSE (second.tryAcquire (file));

    first.release();
    EXPECT_TRUE (HidOwnershipLock::isFree (file));
    EXPECT_TRUE (second.tryAcquire (file));
    second.release();

    // A unit without a lock file keeps its own rule; one whose file cannot be opened cannot be owned.
    EXPECT_TRUE (HidOwnershipLock::isFree (File()));
    EXPECT_TRUE (first.tryAcquire (File()));
    const auto missing = file.getSiblingFile ("no-such-node");
    EXPECT_FALSE (HidOwnershipLock::isFree (missing));
    EXPECT_FALSE (second.tryAcquire (missing));
    file.deleteFile();
}

// The VST3 and the LV2 in one host each have a registry of their own: one unit, one owner.
TEST (UnitOwnership, TwoRegistriesInOneProcessShareNoUnit)
{
    PlayedUnit unit;
    // The stand-in bridges outlive the registries, which tell them of the unit's closing as they end.
    Owner firstOwner, secondOwner;
    auto first = unit.makeRegistry();
    auto second = unit.makeRegistry();
    // Both have read the serial and closed the unit again.
    ASSERT_TRUE (pumpUntil ([&] { return sees (*first) && sees (*second) && unit.openCount() == 0; }));

    ASSERT_TRUE (attaches (*first, firstOwner, unitSerial));
    expectOwnedElsewhere (*second);

    first->disconnect (&firstOwner);
    ASSERT_TRUE (pumpUntil ([&] { return unit.openCount() == 0; }));
    EXPECT_EQ (statusIn (*second), TarnelHidManager::available);
    ASSERT_TRUE (attaches (*second, secondOwner, 0));
    EXPECT_EQ (unit.openCount(), 1);
    expectOwnedElsewhere (*first);

    // The owner going away with its registry (the last instance of that binary closed) frees it.
    second.reset();
    EXPECT_TRUE (attaches (*first, firstOwner, unitSerial));
}

// Each of our binaries in a host simulates the units the environment lists on a bus of its own; a
// simulated unit still has one owner, as a real one has.
TEST (UnitOwnership, TwoRegistriesInOneProcessShareNoSimulatedUnit)
{
    const auto makeRegistry = []
    {
        return std::make_unique<TarnelHidManager> (
            HidPlatform::createFor ("258", TarnelHidManager::unitVendorId, TarnelHidManager::unitProductId));
    };
    Owner firstOwner, secondOwner;
    auto first = makeRegistry();
    auto second = makeRegistry();
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            return sees (*first) && sees (*second) && statusIn (*first) == TarnelHidManager::available &&
                   statusIn (*second) == TarnelHidManager::available;
        }));

    ASSERT_TRUE (attaches (*first, firstOwner, unitSerial));
    expectOwnedElsewhere (*second);
    EXPECT_TRUE (second->getConnectionList()[0].ownedElsewhere);

    first->disconnect (&firstOwner);
    ASSERT_TRUE (pumpUntil ([&] { return statusIn (*second) == TarnelHidManager::available; }));
    ASSERT_TRUE (attaches (*second, secondOwner, 0));
    expectOwnedElsewhere (*first);

    second.reset();
    EXPECT_TRUE (attaches (*first, firstOwner, unitSerial));
}

// Another host drives one of two units: the other is the only free one, so an insert that
// remembers no unit takes it, as it would with a single unit plugged in.
TEST (UnitOwnership, AUnitOwnedElsewhereDoesNotCountAsFree)
{
    PlayedUnit units ({ 258, 1234 });
    Owner owner;
    HidOwnershipLock otherHost;
    ASSERT_TRUE (otherHost.tryAcquire (units.node (1)));

    auto registry = units.makeRegistry();
    const auto listed = [&]
    {
        std::vector<std::pair<int, int>> serialsAndStatus;
        for (const auto& entry : registry->getConnectionList())
            serialsAndStatus.emplace_back (entry.serial, entry.status);
        return serialsAndStatus;
    };
    using Listed = std::vector<std::pair<int, int>>;
    ASSERT_TRUE (pumpUntil (
        [&] {
            return listed() == Listed { { 258, TarnelHidManager::available }, { 1234, TarnelHidManager::busy } } && units.openCount() == 0;
        }));
    EXPECT_TRUE (registry->getConnectionList()[1].ownedElsewhere);

    int taken = 0;
    ASSERT_TRUE (registry->connect (&owner, 0, taken));
    EXPECT_EQ (taken, 258);
    EXPECT_TRUE (pumpUntil ([&] { return owner.connected.load(); }));
}

// Another host on this computer owns the unit until its process ends, however it ends.
TEST (UnitOwnership, AUnitOwnedByAnotherProcessIsFreedWhenThatProcessDies)
{
    PlayedUnit unit;

    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    // Built before the fork: the child only opens and locks, and allocates nothing.
    const auto node = unit.node();
    const pid_t other = ::fork();
    ASSERT_GE (other, 0);
    if (other == 0)
    {
        // The other host: claims the unit, says so, and waits to be killed.
        HidOwnershipLock claim;
        const char answer = claim.tryAcquire (node) ? 'y' : 'n';
        if (::write (ready[1], &answer, 1) != 1)
            ::_exit (1);
        for (;;)
            ::pause();
    }

    struct Reaper
    {
        // Ends the other host should the test stop early.
        ~Reaper()
        {
            if (pid > 0)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
            }
        }
        pid_t pid;
    } reaper { other };

    char answer = 0;
    ASSERT_EQ (::read (ready[0], &answer, 1), 1);
    ::close (ready[0]);
    ::close (ready[1]);
    ASSERT_EQ (answer, 'y');

    Owner owner;
    auto registry = unit.makeRegistry();
    ASSERT_TRUE (pumpUntil ([&] { return sees (*registry) && unit.openCount() == 0; }))
        << "the serial of a unit owned elsewhere is still read";
    expectOwnedElsewhere (*registry);

    ::kill (other, SIGKILL);
    ::waitpid (other, nullptr, 0);
    reaper.pid = 0;

    EXPECT_EQ (statusIn (*registry), TarnelHidManager::available);
    EXPECT_TRUE (attaches (*registry, owner, unitSerial));
}

namespace
{
// A folder of the test's own, gone with everything in it at the end; links in it are not followed.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    const File folder = File::createTempFile ("runtime-lock-folder");
};

// A folder made with the given mode, whatever the process's umask.
File makeFolder (const File& folder, mode_t mode)
{
    folder.createDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), mode);
    return folder;
}

mode_t modeOf (const File& file)
{
    struct stat info
    {
    };
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
}
} // namespace

// The lock files of simulated units go where only this user can place files: the session's runtime
// folder when it is private, else a private folder of the user's own in the shared temporary folder.
TEST (RuntimeLockFolder, FindsAFolderOnlyThisUserCanEnter)
{
    const ScratchFolder scratch;
    const auto root = makeFolder (scratch.folder, 0700);
    const auto privateRuntime = makeFolder (root.getChildFile ("runtime"), 0700);
    const auto sharedRuntime = makeFolder (root.getChildFile ("shared-runtime"), 0777);
    const auto linkedRuntime = root.getChildFile ("linked-runtime");
    ASSERT_TRUE (privateRuntime.createSymbolicLink (linkedRuntime, true));
    const auto ownFolderName = "kv-tarnel-" + String (static_cast<int64> (::geteuid()));

    struct Case
    {
        const char* what;
        String runtimeSetting;
        std::function<void (const File& tempRoot)> prepareTempRoot;
        bool expectRuntime;
        bool expectOwnFolder;
    };
    const auto nothing = [] (const File&) {};
    const Case cases[] = {
        { "private runtime folder", privateRuntime.getFullPathName(), nothing, true, false },
        { "no runtime folder set", {}, nothing, false, true },
        { "a relative runtime folder", "runtime", nothing, false, true },
        { "a runtime folder others may write to", sharedRuntime.getFullPathName(), nothing, false, true },
        { "a runtime folder that is a link", linkedRuntime.getFullPathName(), nothing, false, true },
        { "own folder already there", {}, [&] (const File& t) { makeFolder (t.getChildFile (ownFolderName), 0700); }, false, true },
        { "a folder of that name others may enter",
          {},
          [&] (const File& t) { makeFolder (t.getChildFile (ownFolderName), 0755); },
          false,
          false },
        { "a link planted under that name",
          {},
          [&] (const File& t) { privateRuntime.createSymbolicLink (t.getChildFile (ownFolderName), true); },
          false,
          false },
        { "a file planted under that name", {}, [&] (const File& t) { t.getChildFile (ownFolderName).create(); }, false, false },
    };

    int caseNumber = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto tempRoot = makeFolder (root.getChildFile ("tmp" + String (caseNumber++)), 0777);
        c.prepareTempRoot (tempRoot);

        const auto found = RuntimeLockFolder::find (c.runtimeSetting, tempRoot);
        const auto ownFolder = tempRoot.getChildFile (ownFolderName);
        const auto expected = c.expectRuntime ? privateRuntime : (c.expectOwnFolder ? ownFolder : File());
        EXPECT_EQ (found, expected);
        if (c.expectOwnFolder)
        {
            EXPECT_EQ (modeOf (ownFolder), 0700u);
        }
    }
}

// Whoever starts the host sets the environment, as any bytes; a setting that is not text is none.
TEST (RuntimeLockFolder, ARuntimeFolderSettingThatIsNoTextIsNone)
{
    struct RestoredVariable
    {
        const char* saved = std::getenv ("XDG_RUNTIME_DIR");
        const std::string value = saved != nullptr ? saved : "";
        ~RestoredVariable()
        {
            if (saved != nullptr)
                ::setenv ("XDG_RUNTIME_DIR", value.c_str(), 1);
            else
                ::unsetenv ("XDG_RUNTIME_DIR");
        }
    } restored;

    for (const char* setting : { "#\xc0"
                                 "707250553",
                                 "/run/user/\xf9\xff",
                                 "/tmp/\xc2" })
    {
        ::setenv ("XDG_RUNTIME_DIR", setting, 1);
        EXPECT_EQ (RuntimeLockFolder::find(), RuntimeLockFolder::find ({}, File ("/tmp")));
    }
}

TEST (RuntimeLockFolder, MakesPrivateLockFilesAndFollowsNoLink)
{
    const ScratchFolder scratch;
    const auto folder = makeFolder (scratch.folder, 0700);

    const auto lockFile = RuntimeLockFolder::createLockFile (folder, "unit-258.lock");
    EXPECT_EQ (lockFile, folder.getChildFile ("unit-258.lock"));
    EXPECT_EQ (modeOf (lockFile), 0600u);
    EXPECT_EQ (RuntimeLockFolder::createLockFile (folder, "unit-258.lock"), lockFile) << "a file already there is the same lock";

    const auto target = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (target.create());
    ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile ("linked.lock"), true));
    EXPECT_EQ (RuntimeLockFolder::createLockFile (folder, "linked.lock"), File());
    ASSERT_TRUE (folder.getChildFile ("a-folder.lock").createDirectory());
    EXPECT_EQ (RuntimeLockFolder::createLockFile (folder, "a-folder.lock"), File());

    for (const auto* name : { "", ".", "..", "sub/unit.lock" })
        EXPECT_EQ (RuntimeLockFolder::createLockFile (folder, name), File()) << name;
    EXPECT_EQ (RuntimeLockFolder::createLockFile (File(), "unit-258.lock"), File());
}
