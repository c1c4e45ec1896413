// Writes the seed inputs of the environment fuzz target into the folder given as the argument:
// each the value of TARNEL_SIMULATED_UNITS, a NUL, and the value of XDG_RUNTIME_DIR.
#include "SeedFolder.h"
#include <juce_core/juce_core.h>

#include <string>

using namespace juce;

namespace
{
void writeSeed (const File& folder, const char* name, const std::string& units, const std::string& runtimeDir)
{
    const auto bytes = units + '\0' + runtimeDir;
    folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = fuzz::seedFolder (argc, argv);
    if (folder == File())
        return 2;

    writeSeed (folder, "two_units", "258,1234", "/run/user/1000");
    writeSeed (folder, "one_unit_no_runtime_dir", "258", "");
    writeSeed (folder, "real_units", "", "/tmp");
    writeSeed (folder, "messy_list", " 7 , x, 70000,,-3, 65535", "runtime");
    writeSeed (folder, "long_list", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", "/run/user/1000/../1000/./");
    writeSeed (folder, "not_text", "258,\xf9\xff", "/run/user/\xc2");
    return 0;
}
