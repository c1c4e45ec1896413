// Writes the seed inputs of the preset-file fuzz target into the folder given as the argument:
// preset files saved from a new instance and from a changed one, and small hand-made files.
#include "SeedFolder.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"

using namespace juce;

namespace
{
void writeText (const File& folder, const String& name, const char* text)
{
    folder.getChildFile (name).replaceWithText (text);
}

MemoryBlock bytesOf (const ValueTree& tree)
{
    MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

void writeTree (const File& folder, const String& name, const ValueTree& tree)
{
    const auto bytes = bytesOf (tree);
    folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

ValueTree entry (const char* type, int id, const var& value)
{
    return ValueTree (type).setProperty ("PARAM_ID", id, nullptr).setProperty ("VALUE", value, nullptr);
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = fuzz::seedFolder (argc, argv);
    if (folder == File())
        return 2;

    const ScopedJuceInitialiser_GUI juce;
    {
        // Saved as the save dialog's answer saves them.
        TarnelPluginInstance instance;
        instance.savePresetFile (folder.getChildFile ("new_instance.kvrp"));

        auto& model = instance.getTarnelParamsManager();
        model.applySystemValue (ParamData::SNAPSHOT, 7.0f);
        model.applySystemValue (ParamData::ATTACK_1, 120.0f);
        model.applySystemValue (ParamData::COMP_MODE_2, 2.0f);
        model.setNonAutomatableParamValue (nullptr, ParamData::PARAM_AB, 1);
        model.setNonAutomatableParamValue (nullptr, ParamData::CONNECTED_DEV_SN, 4321);
        instance.savePresetFile (folder.getChildFile ("changed_instance.kvrp"));
    }

    // One snapshot whose values come as other types: a string, a bool, an int beyond the range.
    ValueTree root ("TARNEL_1_0_0");
    ValueTree snapshot ("SNAPSHOT");
    snapshot.setProperty ("SNAP_NO", 0, nullptr);
    snapshot.appendChild (entry ("PARAM", ParamData::SNAPSHOT, 0), nullptr);
    snapshot.appendChild (entry ("PARAM", ParamData::THRESHOLD_1, "-12.5"), nullptr);
    snapshot.appendChild (entry ("PARAM", ParamData::ENGAGE_1, true), nullptr);
    snapshot.appendChild (entry ("PARAM", ParamData::RELEASE_2, 100000), nullptr);
    root.appendChild (snapshot, nullptr);
    ValueTree settings ("SETTINGS");
    settings.appendChild (entry ("NA_PARAM", ParamData::CHANNEL_SELECTED, "1"), nullptr);
    settings.appendChild (entry ("NA_PARAM", ParamData::GR_ZOOM, 2.5), nullptr);
    root.appendChild (settings, nullptr);
    writeTree (folder, "other_types.kvrp", root);

    writeText (folder, "not_a_preset.kvrp", "KV Tarnel preset\n");
    return 0;
}
