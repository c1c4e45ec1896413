// Feeds arbitrary bytes to the readers of the environment, split at the first NUL into the value
// of TARNEL_SIMULATED_UNITS and that of XDG_RUNTIME_DIR (an environment value ends at its NUL).
// Each becomes text as the environment is read (EnvironmentText), then goes to
// HidPlatform::createFor and to RuntimeLockFolder::find, whose shared temporary folder is a
// private one of this run. The list makes at most maxSimulatedUnits units, and none without a
// serial in it; the lock folder found is the setting itself, this user's folder in the temporary
// folder, or none.
#include "kv_core/EnvironmentText.h"
#include "kv_core/HidPlatform.h"
#include "kv_core/RuntimeLockFolder.h"
#include "kv_core/VirtualHidPlatform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace juce;

namespace
{
constexpr uint16 vendorId = 0x1209;
constexpr uint16 productId = 0x7A11;

struct Arrivals
{
    static void arrived (void* context, int, HidPlatform::DeviceRef) { ++static_cast<Arrivals*> (context)->count; }
    static void removed (void*, int, HidPlatform::DeviceRef) {}
    size_t count = 0;
};

struct Fixture
{
    const File tempRoot = File::createTempFile ("fuzz-environment");
    const String ownFolderName = "kv-tarnel-" + String (static_cast<int64> (::geteuid()));

    Fixture() { tempRoot.createDirectory(); }
    ~Fixture() { tempRoot.deleteRecursively(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void check (bool condition)
{
    if (! condition)
        std::abort();
}

void checkSimulatedUnits (const String& list)
{
    auto platform = HidPlatform::createFor (list, vendorId, productId);
    check (platform != nullptr);
    auto* simulated = dynamic_cast<VirtualHidPlatform*> (platform.get());
    if (simulated == nullptr)
        return;

    Arrivals arrivals;
    check (simulated->open (vendorId, productId, &Arrivals::arrived, &Arrivals::removed, &arrivals));
    simulated->runSlice (0);
    simulated->close();
    check (arrivals.count >= 1 && arrivals.count <= HidPlatform::maxSimulatedUnits);
    check (list.containsAnyOf ("0123456789"));
}

void checkLockFolder (const String& setting)
{
    auto& f = fixture();
    const auto found = RuntimeLockFolder::find (setting, f.tempRoot);
    check (found == File() || found == f.tempRoot.getChildFile (f.ownFolderName) ||
           (File::isAbsolutePath (setting) && found == File (setting)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* end = data + size;
    const auto* split = std::find (data, end, uint8_t { 0 });
    const std::string units (data, split);
    const std::string runtimeDir (split == end ? end : split + 1, std::find (split == end ? end : split + 1, end, uint8_t { 0 }));

    checkSimulatedUnits (EnvironmentText::fromValue (units.c_str()));
    checkLockFolder (EnvironmentText::fromValue (runtimeDir.c_str()));
    return 0;
}
