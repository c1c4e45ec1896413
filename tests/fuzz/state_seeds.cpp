// Writes the seed inputs of the state-reader fuzz target into the folder given as the argument.
#include "kv_core/KvValueTreeReader.h"

#include <iostream>

using namespace juce;

namespace
{
void writeSeed (const File& folder, const String& name, const ValueTree& tree)
{
    MemoryOutputStream out;
    tree.writeToStream (out);
    folder.getChildFile (name).replaceWithData (out.getData(), out.getDataSize());
}

// The shape of a saved state, small enough to mutate quickly: two snapshots of three values and
// two settings.
ValueTree smallState()
{
    ValueTree root ("TARNEL_1_0_0");
    for (int k = 0; k < 2; ++k)
    {
        ValueTree snapshot ("SNAPSHOT");
        snapshot.setProperty ("SNAP_NO", k, nullptr);
        for (int i = 0; i < 3; ++i)
        {
            ValueTree param ("PARAM");
            param.setProperty ("NAME", "P" + String (i), nullptr);
            param.setProperty ("PARAM_ID", i, nullptr);
            param.setProperty ("VALUE", 0.5 * i, nullptr);
            snapshot.appendChild (param, nullptr);
        }
        root.appendChild (snapshot, nullptr);
    }
    ValueTree settings ("SETTINGS");
    for (int j = 1; j < 3; ++j)
    {
        ValueTree na ("NA_PARAM");
        na.setProperty ("NAME", "N" + String (j), nullptr);
        na.setProperty ("PARAM_ID", j, nullptr);
        na.setProperty ("VALUE", j == 1 ? var (true) : var (1234), nullptr);
        settings.appendChild (na, nullptr);
    }
    root.appendChild (settings, nullptr);
    return root;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: fuzz_state_seeds <folder>\n";
        return 2;
    }

    const File folder (File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    writeSeed (folder, "small_state", smallState());
    return 0;
}
