// Writes the seed inputs of the state-reader fuzz target into the folder given as the argument:
// the state of a new instance, a changed one, and small blocks of each form a state can take.
#include "SeedFolder.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"

using namespace juce;

namespace
{
// Writes the bytes as the file of that name in the folder, replacing whatever file of that name is
// already there.
void writeSeed (const File& folder, const String& name, const MemoryBlock& bytes)
{
    folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

// The tree's binary stream form, the form the reader under test takes back.
MemoryBlock bytesOf (const ValueTree& tree)
{
    MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// One child of the given type that holds a PARAM_ID and a VALUE property, the pair each entry of a
// state carries.
ValueTree entry (const char* type, int id, const var& value)
{
    return ValueTree (type).setProperty ("PARAM_ID", id, nullptr).setProperty ("VALUE", value, nullptr);
}

// Two snapshots of three values and two settings: the shape of a state, small enough to mutate fast.
ValueTree smallTree (const char* rootType)
{
    // The root type is the caller's, so the same small body is written under two roots.
    ValueTree root (rootType);
    for (int k = 0; k < 2; ++k)
    {
        ValueTree snapshot ("SNAPSHOT");
        // Snapshots are numbered 0 and 1 by this loop.
        snapshot.setProperty ("SNAP_NO", k, nullptr);
        snapshot.appendChild (entry ("PARAM", ParamData::SNAPSHOT, 1.0), nullptr);
        snapshot.appendChild (entry ("PARAM", ParamData::CHANNEL, 2.0), nullptr);
        snapshot.appendChild (entry ("PARAM", ParamData::THRESHOLD_1, -12.5), nullptr);
        root.appendChild (snapshot, nullptr);
    }
    ValueTree settings ("SETTINGS");
    settings.appendChild (entry ("NA_PARAM", ParamData::PARAM_AB, 1), nullptr);
    settings.appendChild (entry ("NA_PARAM", ParamData::CONNECTED_DEV_SN, 1234), nullptr);
    root.appendChild (settings, nullptr);
    return root;
}

// A marker int, the text's length as an int, the text, then one zero byte that the length leaves
// out. For example, "abc" gives a length of 3 and a block of 4 + 4 + 3 + 1 = 12 bytes.
MemoryBlock legacyChunk (const char* xml)
{
    MemoryOutputStream out;
    out.writeInt (0x21324356);
    const auto length = static_cast<int> (std::strlen (xml));
    out.writeInt (length);
    out.write (xml, static_cast<size_t> (length));
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = fuzz::seedFolder (argc, argv);
    // Without a usable folder argument, nothing is written and the exit code is 2.
    if (folder == File())
        return 2;

    // The framework is set up before any instance exists. The inner block ends the instance before
    // this initialiser goes out of scope.
    const ScopedJuceInitialiser_GUI juce;
    {
        TarnelPluginInstance instance;
        MemoryBlock state;
        instance.getStateInformation (state);
        writeSeed (folder, "default_state", state);

        auto& model = instance.getTarnelParamsManager();
        model.applySystemValue (ParamData::SNAPSHOT, 5.0f);
        model.applySystemValue (ParamData::THRESHOLD_2, -20.0f);
        model.setNonAutomatableParamValue (nullptr, ParamData::CONNECTED_DEV_SN, 4321);
        instance.getStateInformation (state);
        writeSeed (folder, "changed_state", state);
    }

    writeSeed (folder, "small_state", bytesOf (smallTree ("TARNEL_1_0_0")));
    writeSeed (folder, "small_alpha_tree", bytesOf (smallTree ("TARNEL_ALPHA")));
    writeSeed (folder,
               "legacy_chunk",
               legacyChunk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVTARNEL SCALE_FACTOR=\"0.5\" VIEW_TYPE=\"2\">"
                            "<PARAM PARAM_ID=\"0\" VALUE=\"3\"/><PARAM PARAM_ID=\"5\" VALUE=\"-21\"/></KVTARNEL>"));
    return 0;
}
