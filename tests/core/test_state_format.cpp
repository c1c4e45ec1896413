/*
 * Tests of the saved-state format in TarnelStateFormat, reached mostly through getStateInformation
 * and setStateInformation of TarnelPluginInstance. The current form is a binary ValueTree
 * "TARNEL_1_0_0": one SNAPSHOT child per snapshot, each with one PARAM per parameter, followed by
 * a SETTINGS child of NA_PARAM values. Restores also accept the earlier "TARNEL_ALPHA" tree and
 * the framework's XML chunk of earlier releases, which readLegacyChunk parses. Helpers build such
 * trees by hand, ChangedInstance puts a value into every part of the state, and
 * RecordingLoadTarget shows whether a restore was framed by the load calls. Restores must skip
 * unusable numbers, reject bad blocks without touching the instance, and work on host threads.
 */
#include <gtest/gtest.h>

#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/core/StateFormat.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <thread>

using namespace juce;
using namespace ParamData;

namespace
{
MemoryBlock saveState (TarnelPluginInstance& instance)
{
    MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

// The block size is narrowed to int, the type setStateInformation takes.
void restoreState (TarnelPluginInstance& instance, const MemoryBlock& block)
{
    instance.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Writes the tree in the binary ValueTree form, so trees built here compare byte for byte with
// saved states.
MemoryBlock bytesOf (const ValueTree& tree)
{
    MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// Turns a non-automatable initial value into the var type the model stores. A boolean becomes a
// bool (any non-zero value is true), an integer is truncated to an int, and a real stays as it is.
var typedInitialValue (int j)
{
    const auto& info = naParamInfo[j];
    switch (info.type)
    {
        case NaType::boolean: return var (info.initialValue != 0.0);
        case NaType::integer: return var (static_cast<int> (info.initialValue));
        case NaType::real: break;
    }
    return var (info.initialValue);
}

// The state of a new instance, built from the format's description: 32 snapshots of every
// default, then the non-automatable values with their own types.
ValueTree documentedDefaultState()
{
    // The root holds the snapshots in number order first, then the settings.
    ValueTree root ("TARNEL_1_0_0");
    for (int k = 0; k < numSnapshots; ++k)
    {
        ValueTree snapshot ("SNAPSHOT");
        snapshot.setProperty ("SNAP_NO", k, nullptr);
        for (int i = 0; i < numParams; ++i)
        {
            ValueTree param ("PARAM");
            param.setProperty ("NAME", paramName[i], nullptr);
            param.setProperty ("PARAM_ID", i, nullptr);
            // The default is widened from float, so the written double equals the float the model
            // holds, not necessarily the paramInfo default itself.
            param.setProperty ("VALUE", static_cast<double> (static_cast<float> (paramInfo[i].defaultValue)), nullptr);
            snapshot.appendChild (param, nullptr);
        }
        root.appendChild (snapshot, nullptr);
    }

    // SETTINGS children follow naParam index order; later tests reach them with getChild(j).
    ValueTree settings ("SETTINGS");
    for (int j = 0; j < numNaParams; ++j)
    {
        ValueTree na ("NA_PARAM");
        na.setProperty ("NAME", naParamName[j], nullptr);
        na.setProperty ("PARAM_ID", j, nullptr);
        na.setProperty ("VALUE", typedInitialValue (j), nullptr);
        settings.appendChild (na, nullptr);
    }
    root.appendChild (settings, nullptr);
    return root;
}

// A PARAM node with only an id and a value, without NAME; the restores below accept nodes built
// this way.
ValueTree param (int id, const var& value)
{
    return ValueTree ("PARAM").setProperty ("PARAM_ID", id, nullptr).setProperty ("VALUE", value, nullptr);
}

ValueTree naParam (int id, const var& value)
{
    return ValueTree ("NA_PARAM").setProperty ("PARAM_ID", id, nullptr).setProperty ("VALUE", value, nullptr);
}

// Appends copies, so a node from the list never gains a second parent and the same nodes can be
// reused.
ValueTree snapshotTree (int number, std::initializer_list<ValueTree> params)
{
    ValueTree snapshot ("SNAPSHOT");
    snapshot.setProperty ("SNAP_NO", number, nullptr);
    for (const auto& p : params)
        snapshot.appendChild (p.createCopy(), nullptr);
    return snapshot;
}

ValueTree treeOf (const Identifier& type, std::initializer_list<ValueTree> children)
{
    ValueTree root (type);
    for (const auto& c : children)
        root.appendChild (c.createCopy(), nullptr);
    return root;
}

// Stands in for an attached unit's link: counts the loading calls and notes what was live then.
struct RecordingLoadTarget : public TarnelPresetLoadTarget
{
    explicit RecordingLoadTarget (TarnelParamsManager& modelToWatch)
        : model (modelToWatch)
    {
    }

    void beginLoadingPreset() override
    {
        ++begins;
        // THRESHOLD_1 at begin is the value from before the restore.
        thresholdAtBegin = model.getParamValue (THRESHOLD_1);
    }
    void endLoadingPreset() override
    {
        ++ends;
        // At end, THRESHOLD_1 is the value the restore made live.
        thresholdAtEnd = model.getParamValue (THRESHOLD_1);
    }

    TarnelParamsManager& model;
    int begins = 0;
    int ends = 0;
    float thresholdAtBegin = 0.0f;
    float thresholdAtEnd = 0.0f;
};

// An instance whose model holds something in every part of the state.
struct ChangedInstance
{
    ChangedInstance()
    {
        auto& m = instance.getTarnelParamsManager();
        // Moves to snapshot 5 and lets its recall run first. The values set next are then recorded
        // into snapshot 5, and no late recall overwrites them.
        m.applySystemValue (SNAPSHOT, 5.0f);
        tarnel::test::pumpPending();
        // Dual mode first, so the channels keep values of their own.
        m.applySystemValue (CHANNEL, 2.0f);
        m.applySystemValue (THRESHOLD_1, -20.5f);
        m.applySystemValue (THRESHOLD_2, -12.0f);
        m.applySystemValue (RELEASE_2, 1230.0f);
        m.applySystemValue (COMP_MODE_1, 2.0f);
        m.applySystemValue (THD_ENABLE_2, 0.0f);
        // Gives ATTACK_1 a distinct value in every other snapshot (0.1 for snapshot 0, 0.2 for
        // snapshot 1, and so on), so swapped or dropped snapshots would show.
        for (int k = 0; k < numSnapshots; ++k)
            if (k != 5)
                m.setSnapshotValue (k, ATTACK_1, 0.1f * static_cast<float> (k + 1));

        m.setNonAutomatableParamValue (nullptr, IS_CONNECTED, true);
        m.setNonAutomatableParamValue (nullptr, PARAM_AB, 1);
        m.setNonAutomatableParamValue (nullptr, CHANNEL_SELECTED, 1);
        m.setNonAutomatableParamValue (nullptr, CHANNEL_FOCUS, true);
        m.setNonAutomatableParamValue (nullptr, SIDECHAIN_LISTEN, true);
        // Sets every meter from INPUT_PEAK_L to OUTPUT_RMS_PH_R away from its start, so a reset on
        // restore is visible.
        for (int j = INPUT_PEAK_L; j <= OUTPUT_RMS_PH_R; ++j)
            m.setNonAutomatableParamValue (nullptr, j, -3.5);
        m.setNonAutomatableParamValue (nullptr, GR_L, 6.0);
        m.setNonAutomatableParamValue (nullptr, GR_R, 4.0);
        m.setNonAutomatableParamValue (nullptr, CONNECTED_DEV_SN, 4321);
        m.setNonAutomatableParamValue (nullptr, SHOULD_BE_CONNECTED, false);
        m.setNonAutomatableParamValue (nullptr, SNAPSHOT_VISIBLE, true);
        m.setNonAutomatableParamValue (nullptr, LINKED_ENGAGE, true);
        m.setNonAutomatableParamValue (nullptr, GR_ZOOM, true);
        // Settles any pending work before a test saves the state.
        tarnel::test::pumpPending();
    }

    TarnelPluginInstance instance;
};

// On the first mismatch, ASSERT returns from this helper, naming the snapshot and the parameter;
// the calling test goes on.
void expectSnapshotsEqual (const TarnelParamsManager& a, const TarnelParamsManager& b)
{
    for (int k = 0; k < numSnapshots; ++k)
        for (int i = 0; i < numParams; ++i)
            ASSERT_EQ (a.getSnapshotValue (k, i), b.getSnapshotValue (k, i)) << "snapshot " << k << ", " << paramName[i];
}
} // namespace

TEST (SavedState, ANewInstanceSavesTheDocumentedTreeByteForByte)
{
    TarnelPluginInstance instance;
    const auto saved = saveState (instance);
    // A new instance must save exactly the tree built from the format's description.
    EXPECT_EQ (saved, bytesOf (documentedDefaultState()));

    // The head of the file as hosts keep it: the root type, no properties, 33 children, then the
    // first snapshot with its number and its first parameter.
    const uint8 head[] = { 'T',  'A', 'R', 'N', 'E',  'L', '_', '1',  '_',  '0', '_', '0', 0,   0x00, 0x01, 33,   'S', 'N', 'A', 'P', 'S',
                           'H',  'O', 'T', 0,   0x01, 1,   'S', 'N',  'A',  'P', '_', 'N', 'O', 0,    0x01, 5,    1,   0,   0,   0,   0,
                           0x01, 62,  'P', 'A', 'R',  'A', 'M', 0,    0x01, 3,   'N', 'A', 'M', 'E',  0,    0x01, 10,  5,   'S', 'N', 'A',
                           'P',  'S', 'H', 'O', 'T',  0,   'P', 'A',  'R',  'A', 'M', '_', 'I', 'D',  0,    0x01, 5,   1,   0,   0,   0,
                           0,    'V', 'A', 'L', 'U',  'E', 0,   0x01, 9,    4,   0,   0,   0,   0,    0,    0,    0,   0,   0x00 };
    // The saved block must be longer than the head and begin with exactly its bytes.
    ASSERT_GT (saved.getSize(), sizeof (head));
    EXPECT_EQ (MemoryBlock (saved.getData(), sizeof (head)), MemoryBlock (head, sizeof (head)));
}

TEST (SavedState, ReplacesWhateverTheBlockHeld)
{
    TarnelPluginInstance instance;
    // The block starts with 500000 zero bytes; the save must replace them, not append to them.
    MemoryBlock block (500000, true);
    instance.getStateInformation (block);
    EXPECT_EQ (block, saveState (instance));

    // The program-state call gives the same bytes and also replaces what the block held.
    MemoryBlock viaProgram ("junk", 4);
    instance.getCurrentProgramStateInformation (viaProgram);
    EXPECT_EQ (viaProgram, block);
}

TEST (SavedState, ARestoreBringsBackSnapshotsCurrentSnapshotAndTheRestorableSettings)
{
    ChangedInstance source;
    const auto saved = saveState (source.instance);

    TarnelPluginInstance target;
    auto& model = target.getTarnelParamsManager();
    restoreState (target, saved);

    const auto& sourceModel = source.instance.getTarnelParamsManager();
    expectSnapshotsEqual (sourceModel, model);
    EXPECT_EQ (model.getCurrentSnapshot(), 5);
    for (int i = 0; i < numParams; ++i)
    {
        EXPECT_EQ (model.getParamValue (i), sourceModel.getParamValue (i)) << paramName[i];
        // The host reads every parameter right after the restore returns.
        EXPECT_EQ (target.getParameters()[i]->getValue(), source.instance.getParameters()[i]->getValue()) << paramName[i];
    }

    struct Expected
    {
        int index;
        var value;
    };
    // Settings that the restore neither takes over nor resets would show here as the values a
    // fresh target starts with.
    const Expected expected[] = {
        { IS_CONNECTED, false }, // never taken over
        { PARAM_AB, 1 },
        { CHANNEL_SELECTED, 1 },
        { CHANNEL_FOCUS, true },
        { SIDECHAIN_LISTEN, true },
        { INPUT_PEAK_L, -100.0 }, // meters are reset
        { OUTPUT_RMS_PH_R, -100.0 },
        { GR_L, 0.0 },
        { GR_R, 0.0 },
        { CONNECTED_DEV_SN, 4321 }, // none was remembered
        { SHOULD_BE_CONNECTED, false },
        { SNAPSHOT_VISIBLE, true },
        { LINKED_ENGAGE, true },
        { GR_ZOOM, true },
    };
    for (const auto& e : expected)
        EXPECT_EQ (model.getNonAutomatableParamValue (e.index), e.value) << naParamName[e.index];

    // Later turns of the message loop (the recall, the linkers) change nothing of it.
    const auto afterRestore = saveState (target);
    // Lets the message loop run for a while, then saves again to compare.
    tarnel::test::pumpFor (50);
    EXPECT_EQ (saveState (target), afterRestore);
}

TEST (SavedState, AUnitTheInstanceRemembersWinsOverTheSavedOne)
{
    ChangedInstance source;
    TarnelPluginInstance target;
    target.getTarnelParamsManager().setNonAutomatableParamValue (nullptr, CONNECTED_DEV_SN, 777);
    restoreState (target, saveState (source.instance));
    // A unit the target already remembers is kept over the saved 4321.
    EXPECT_EQ (target.getTarnelParamsManager().getNonAutomatableParamValue (CONNECTED_DEV_SN), var (777));
}

TEST (SavedState, TheRestoreIsFramedByTheUnitLinksLoadingCalls)
{
    ChangedInstance source;
    TarnelPluginInstance target;
    RecordingLoadTarget link (target.getTarnelParamsManager());
    target.setPresetLoadTarget (&link);

    restoreState (target, saveState (source.instance));
    target.setPresetLoadTarget (nullptr);

    // The restore is framed exactly once. At begin the threshold is still the default; at end it
    // is -20.5, the live value of the restored current snapshot 5.
    EXPECT_EQ (link.begins, 1);
    EXPECT_EQ (link.ends, 1);
    EXPECT_EQ (link.thresholdAtBegin, static_cast<float> (paramInfo[THRESHOLD_1].defaultValue));
    EXPECT_EQ (link.thresholdAtEnd, -20.5f);
}

TEST (SavedState, UndoRedoAndPasteFlagsDescribeThisInstanceNotTheState)
{
    // Two states that differ only in the flags restore to the same instance state.
    const auto withFlags = [] (bool on)
    {
        // Sets all three flags to the same value in a default tree; getChild(j) finds each one by
        // its index.
        auto tree = documentedDefaultState();
        auto settings = tree.getChildWithName ("SETTINGS");
        for (int j : { CAN_UNDO, CAN_REDO, CAN_PASTE })
            settings.getChild (j).setProperty ("VALUE", on, nullptr);
        return bytesOf (tree);
    };

    TarnelPluginInstance off;
    TarnelPluginInstance on;
    // Whether a restore opens an undo step depends on the time since the last gesture; one fixed
    // clock for both keeps a slow machine from making "CAN UNDO" differ between them.
    for (auto* instance : { &off, &on })
        instance->getTarnelParamsManager().getUndoManager().setClock ([] { return juce::uint32 { 0 }; });
    // The trees differ only in the flags, yet both restores must end in the same flag values.
    restoreState (off, withFlags (false));
    restoreState (on, withFlags (true));
    for (int j : { CAN_UNDO, CAN_REDO, CAN_PASTE })
        EXPECT_EQ (on.getTarnelParamsManager().getNonAutomatableParamValue (j),
                   off.getTarnelParamsManager().getNonAutomatableParamValue (j))
            << naParamName[j];
    EXPECT_EQ (on.getTarnelParamsManager().getNonAutomatableParamValue (CAN_PASTE), var (false)) << "there is no clipboard";
}

TEST (SavedState, InconsistentSnapshotNumbersMakeOneSnapshotCurrentAndLive)
{
    // Snapshot 0 names snapshot 5; snapshot 5's own slot 0 says 9.
    auto tree = documentedDefaultState();
    // getChild(SNAPSHOT) and getChild(THRESHOLD_1) work because each snapshot keeps its PARAM
    // children in index order.
    tree.getChild (0).getChild (SNAPSHOT).setProperty ("VALUE", 5.0, nullptr);
    tree.getChild (5).getChild (SNAPSHOT).setProperty ("VALUE", 9.0, nullptr);
    tree.getChild (5).getChild (THRESHOLD_1).setProperty ("VALUE", -30.0, nullptr);
    tree.getChild (9).getChild (THRESHOLD_1).setProperty ("VALUE", -10.0, nullptr);

    TarnelPluginInstance instance;
    restoreState (instance, bytesOf (tree));
    tarnel::test::pumpPending();

    const auto& model = instance.getTarnelParamsManager();
    // Snapshot 0's number wins: 5 becomes current and its -30 becomes live. 5 is written into
    // every snapshot's SNAPSHOT slot, while snapshot 9 keeps its -10.
    EXPECT_EQ (model.getParamValue (SNAPSHOT), 5.0f);
    EXPECT_EQ (model.getCurrentSnapshot(), 5);
    EXPECT_EQ (model.getParamValue (THRESHOLD_1), -30.0f);
    EXPECT_EQ (model.getSnapshotValue (9, THRESHOLD_1), -10.0f) << "snapshot 9 keeps its own values";
    for (int k = 0; k < numSnapshots; ++k)
        EXPECT_EQ (model.getSnapshotValue (k, SNAPSHOT), 5.0f) << k;
}

TEST (SavedState, NumbersThatCannotBeUsedAreSkipped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // NaN, 1e300, -inf, a string, a binary value and ids far out of range must all be skipped. The
    // integer 1 for CHANNEL_FOCUS must be taken.
    auto settings = ValueTree ("SETTINGS");
    for (const auto& p : { naParam (PARAM_AB, nan),
                           naParam (CHANNEL_SELECTED, 1e300),
                           naParam (CONNECTED_DEV_SN, -inf),
                           naParam (SHOULD_BE_CONNECTED, "yes"),
                           naParam (GR_ZOOM, var (MemoryBlock ("x", 1))),
                           naParam (static_cast<int> (1e9), 1),
                           naParam (CHANNEL_FOCUS, 1) })
        settings.appendChild (p.createCopy(), nullptr);
    // Built by hand because naParam takes an int id and this id has to stay a double.
    settings.appendChild (ValueTree ("NA_PARAM").setProperty ("PARAM_ID", 1e30, nullptr).setProperty ("VALUE", 1, nullptr), nullptr);

    // The first snapshot mixes NaN, infinity and 1e300, which is beyond float range, with a usable
    // 990. Two more snapshots claim SNAP_NO NaN and 1e12, and snapshot 4 holds only PARAM_IDs that
    // are no index.
    const auto tree = treeOf (
        "TARNEL_1_0_0",
        { snapshotTree (0, { param (THRESHOLD_1, nan), param (THRESHOLD_2, inf), param (ATTACK_1, 1e300), param (RELEASE_1, 990.0) }),
          snapshotTree (3, { param (THRESHOLD_1, -7.0) }),
          snapshotTree (0, { param (MIX_1, 1.0) }).setProperty ("SNAP_NO", nan, nullptr),
          snapshotTree (0, { param (MIX_1, 2.0) }).setProperty ("SNAP_NO", 1e12, nullptr),
          snapshotTree (4,
                        { ValueTree ("PARAM").setProperty ("PARAM_ID", -inf, nullptr).setProperty ("VALUE", 3.0, nullptr),
                          ValueTree ("PARAM").setProperty ("PARAM_ID", 1e15, nullptr).setProperty ("VALUE", 3.0, nullptr) }),
          settings });

    // A fresh instance gives the values that every skipped entry must leave in place.
    TarnelPluginInstance reference;
    TarnelPluginInstance instance;
    restoreState (instance, bytesOf (tree));

    const auto& model = instance.getTarnelParamsManager();
    const auto& fresh = reference.getTarnelParamsManager();
    EXPECT_EQ (model.getSnapshotValue (0, THRESHOLD_1), fresh.getSnapshotValue (0, THRESHOLD_1));
    EXPECT_EQ (model.getSnapshotValue (0, THRESHOLD_2), fresh.getSnapshotValue (0, THRESHOLD_2));
    EXPECT_EQ (model.getSnapshotValue (0, ATTACK_1), fresh.getSnapshotValue (0, ATTACK_1));
    EXPECT_EQ (model.getSnapshotValue (0, RELEASE_1), 990.0f) << "a usable value beside them is taken";
    EXPECT_EQ (model.getSnapshotValue (3, THRESHOLD_1), -7.0f);
    // Every snapshot except 0 and 3 must equal a fresh one, so nothing from the misnumbered
    // snapshots or the bad ids landed anywhere.
    for (int k = 0; k < numSnapshots; ++k)
    {
        if (k == 0 || k == 3)
            continue;
        for (int i = 0; i < numParams; ++i)
            ASSERT_EQ (model.getSnapshotValue (k, i), fresh.getSnapshotValue (k, i)) << k << " " << i;
    }

    for (int j : { PARAM_AB, CHANNEL_SELECTED, CONNECTED_DEV_SN, SHOULD_BE_CONNECTED, GR_ZOOM })
        EXPECT_EQ (model.getNonAutomatableParamValue (j), fresh.getNonAutomatableParamValue (j)) << naParamName[j];
    // The integer 1 is stored as the bool true, the type of this setting.
    EXPECT_EQ (model.getNonAutomatableParamValue (CHANNEL_FOCUS), var (true)) << "stored in the value's own type";
    EXPECT_TRUE (model.getNonAutomatableParamValue (CHANNEL_FOCUS).isBool());
}

TEST (SavedState, TheOrderOfSnapshotsAndSettingsDoesNotMatter)
{
    ChangedInstance source;
    auto tree = TarnelStateFormat::createTree (source.instance.getTarnelParamsManager());
    // Moves SETTINGS ahead of the snapshots.
    auto settings = tree.getChildWithName ("SETTINGS");
    tree.removeChild (settings, nullptr);
    tree.addChild (settings, 0, nullptr);

    TarnelPluginInstance written;
    TarnelPluginInstance reordered;
    // Whether a restore opens an undo step depends on the time since the last gesture; one fixed
    // clock for both keeps "CAN UNDO" out of the comparison.
    for (auto* instance : { &written, &reordered })
        instance->getTarnelParamsManager().getUndoManager().setClock ([] { return juce::uint32 { 0 }; });
    // The written order and the reordered tree must restore to the same state.
    restoreState (written, saveState (source.instance));
    restoreState (reordered, bytesOf (tree));
    EXPECT_EQ (saveState (reordered), saveState (written));
}

TEST (SavedState, ATreeWithSomeSnapshotsChangesOnlyThose)
{
    auto tree = documentedDefaultState();
    for (int k = 0; k < numSnapshots; ++k)
        tree.getChild (k).getChild (MIX_1).setProperty ("VALUE", 40.0, nullptr);
    while (tree.getNumChildren() > 10)
        tree.removeChild (10, nullptr); // snapshots 0..9 only, and no settings

    TarnelPluginInstance instance;
    auto& model = instance.getTarnelParamsManager();
    // Every snapshot holds 70 first, so a snapshot the tree does not contain shows as untouched.
    for (int k = 0; k < numSnapshots; ++k)
        model.setSnapshotValue (k, MIX_1, 70.0f);
    restoreState (instance, bytesOf (tree));

    for (int k = 0; k < numSnapshots; ++k)
        EXPECT_EQ (model.getSnapshotValue (k, MIX_1), k < 10 ? 40.0f : 70.0f) << k;
}

TEST (SavedState, StateFormsAreRecognisedInOrderAndOthersAreIgnored)
{
    struct Case
    {
        const char* name;
        MemoryBlock bytes;
        bool restores;
    };

    // The earliest tree's twelve values are read by position. Only the twelfth, at MIX_1's index,
    // holds 40. A root of another type is ignored, MIX_1 keeps its default 100, and no frame
    // opens.
    const Case cases[] = {
        { "current tree", bytesOf (treeOf ("TARNEL_1_0_0", { snapshotTree (0, { param (MIX_1, 40.0) }) })), true },
        { "earliest tree",
          bytesOf (treeOf ("TARNEL_ALPHA",
                           { snapshotTree (0,
                                           { param (0, 0.0),
                                             param (1, 0.0),
                                             param (2, 1.0),
                                             param (3, 0.0),
                                             param (4, 0.0),
                                             param (5, -5.0),
                                             param (6, 2.0),
                                             param (7, 8.0),
                                             param (8, 30.0),
                                             param (9, 250.0),
                                             param (10, 0.0),
                                             param (11, 40.0) }) })),
          true },
        { "tree of another type", bytesOf (treeOf ("TARNEL_2_0_0", { snapshotTree (0, { param (MIX_1, 40.0) }) })), false },
    };

    for (const auto& c : cases)
    {
        TarnelPluginInstance instance;
        RecordingLoadTarget link (instance.getTarnelParamsManager());
        instance.setPresetLoadTarget (&link);
        restoreState (instance, c.bytes);
        instance.setPresetLoadTarget (nullptr);

        EXPECT_EQ (instance.getTarnelParamsManager().getParamValue (MIX_1), c.restores ? 40.0f : 100.0f) << c.name;
        EXPECT_EQ (link.begins, c.restores ? 1 : 0) << c.name << ": a block that is not a state does not freeze the unit link";
    }
}

namespace
{
// The framework's XML-in-binary wrapper as earlier releases wrote it.
MemoryBlock legacyChunk (const String& xml, std::optional<int> lengthField = std::nullopt)
{
    // Writes a header int, then a length field, then the text and a trailing zero byte. The length
    // field is the text's UTF-8 byte count unless lengthField overrides it, which lets tests claim
    // lengths the text does not have.
    MemoryOutputStream out;
    out.writeInt (0x21324356);
    const auto length = static_cast<int> (xml.getNumBytesAsUTF8());
    out.writeInt (lengthField.value_or (length));
    out.write (xml.toRawUTF8(), static_cast<size_t> (length));
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::optional<TarnelStateFormat::LegacyChunk> readChunk (const MemoryBlock& block)
{
    return TarnelStateFormat::readLegacyChunk (block.getData(), block.getSize());
}
} // namespace

TEST (LegacyChunk, TakesOnlyViewTypesAndScaleFactorsTheMenuCanSet)
{
    struct Case
    {
        const char* attributes;
        std::optional<int> viewType;
        std::optional<float> scaleFactor;
    };
    // A view type and scale of "0" read like absent ones and give 4 and 0.75. Leading spaces and
    // trailing letters are tolerated (" 2abc" gives 2, "0.75x" gives 0.75). Values out of range or
    // overflowing give nothing and are not clamped.
    const Case cases[] = {
        { "", 4, 0.75f },
        { "VIEW_TYPE=\"0\" SCALE_FACTOR=\"0\"", 4, 0.75f },
        { "VIEW_TYPE=\"1\" SCALE_FACTOR=\"0.5\"", 1, 0.5f },
        { "VIEW_TYPE=\"3\" SCALE_FACTOR=\"1.0\"", 3, 1.0f },
        { "VIEW_TYPE=\" 2abc\" SCALE_FACTOR=\"0.75x\"", 2, 0.75f },
        { "VIEW_TYPE=\"7\" SCALE_FACTOR=\"2\"", std::nullopt, std::nullopt },
        { "VIEW_TYPE=\"-1\" SCALE_FACTOR=\"0.25\"", std::nullopt, std::nullopt },
        { "VIEW_TYPE=\"99999999999999999999\" SCALE_FACTOR=\"-0.75\"", std::nullopt, std::nullopt },
        { "VIEW_TYPE=\"-99999999999999999999\" SCALE_FACTOR=\"1e999\"", std::nullopt, std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto chunk =
            readChunk (legacyChunk (String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVTARNEL ") + c.attributes + "/>"));
        ASSERT_TRUE (chunk.has_value()) << c.attributes;
        EXPECT_EQ (chunk->viewType, c.viewType) << c.attributes;
        EXPECT_EQ (chunk->scaleFactor, c.scaleFactor) << c.attributes;
    }
}

TEST (LegacyChunk, ValuesComeInDocumentOrderAndUnusableOnesAreDropped)
{
    const auto chunk = readChunk (legacyChunk ("<KVTARNEL><P PARAM_ID=\"0\" VALUE=\"3\"/><P PARAM_ID=\"5\" VALUE=\"-20.5\"/>"
                                               "<P PARAM_ID=\"70\" VALUE=\"1\"/><P PARAM_ID=\"-1\" VALUE=\"1\"/>"
                                               "<P PARAM_ID=\"99999999999\" VALUE=\"1\"/><P PARAM_ID=\"6\" VALUE=\"1e999\"/>"
                                               "<P VALUE=\"2\"/><Q PARAM_ID=\"12\" VALUE=\"7\"/></KVTARNEL>"));
    ASSERT_TRUE (chunk.has_value());
    // Ids 70, -1 and 99999999999 and the value 1e999 are dropped. An element without PARAM_ID
    // reads as id 0, and element names are not checked, so Q still counts.
    const std::vector<std::pair<int, float>> expected { { 0, 3.0f }, { 5, -20.5f }, { 0, 2.0f }, { 12, 7.0f } };
    EXPECT_EQ (chunk->values, expected);
}

TEST (LegacyChunk, OnlyAWellFormedPlainDocumentIsAChunk)
{
    String nested;
    for (int i = 0; i < 5000; ++i)
        nested << "<a>";
    String manyTags ("<KVTARNEL>");
    for (int i = 0; i < 2000; ++i)
        manyTags << "<P PARAM_ID=\"5\" VALUE=\"1\"/>";
    manyTags << "</KVTARNEL>";

    struct Case
    {
        const char* name;
        MemoryBlock bytes;
    };
    // Blocks built by hand pass their size explicitly, so embedded zero bytes are counted.
    const Case cases[] = {
        { "length field 0", legacyChunk ("<KVTARNEL/>", 0) },
        { "negative length field", legacyChunk ("<KVTARNEL/>", -5) },
        { "text that is not XML", legacyChunk ("hello") },
        { "unfinished element", legacyChunk ("<KVTARNEL><P PARAM_ID=\"5\"") },
        { "text starting with a zero byte", MemoryBlock ("VC2!\x05\0\0\0\0<A/>", 13) },
        { "nesting deeper than any chunk", legacyChunk (nested) },
        { "more elements than any chunk", legacyChunk (manyTags) },
        { "entity declarations",
          legacyChunk ("<!DOCTYPE x [<!ENTITY a \"&a;&a;\">]><KVTARNEL><P PARAM_ID=\"5\" VALUE=\"&a;\"/></KVTARNEL>") },
        { "header only", MemoryBlock ("VC2!\x05\0\0\0", 8) },
        { "text ending inside a character", MemoryBlock ("VC2!\x09\0\0\0<A/>\xf0\x9f\0", 15) },
        { "text that is not UTF-8", MemoryBlock ("VC2!\x0b\0\0\0<A V=\"\xc1\xba\"/>", 19) },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (readChunk (c.bytes).has_value()) << c.name;
}

TEST (LegacyChunk, ALengthFieldBeyondTheBlockReadsTheTextThatIsThere)
{
    // The length field claims far more than the block holds; the text that is present is still
    // read.
    const auto chunk = readChunk (legacyChunk ("<KVTARNEL VIEW_TYPE=\"2\"/>", 1000000));
    ASSERT_TRUE (chunk.has_value());
    EXPECT_EQ (chunk->viewType, 2);
}

// Hosts may hand the state over on a thread of their own with a small stack: a chunk nested as
// deep as its length allows is refused before the framework's recursive parser walks it, while a
// whole chunk of an earlier release still reads there.
TEST (LegacyChunk, IsReadOnAHostThreadWithASmallStack)
{
    String nested ("<KVTARNEL>");
    for (int i = 0; i < 1000; ++i)
        nested << "<a>";

    // A whole chunk as an earlier release wrote it: the view attributes and one PARAM per
    // parameter at its default.
    String whole ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVTARNEL SCALE_FACTOR=\"0.5\" VIEW_TYPE=\"3\">");
    for (int i = 0; i < numParams; ++i)
        whole << "<PARAM PARAM_ID=\"" << i << "\" VALUE=\"" << paramInfo[i].defaultValue << "\"/>";
    whole << "</KVTARNEL>";

    struct HostThread : public Thread
    {
        // Runs the read on a thread with a 192 KB stack.
        explicit HostThread (MemoryBlock blockToRead)
            : Thread ("host", 192 * 1024),
              block (std::move (blockToRead))
        {
        }
        void run() override { chunk = readChunk (block); }

        MemoryBlock block;
        std::optional<TarnelStateFormat::LegacyChunk> chunk;
    };

    HostThread deep (legacyChunk (nested));
    HostThread real (legacyChunk (whole));
    for (auto* thread : { &deep, &real })
    {
        ASSERT_TRUE (thread->startThread());
        // Waits up to ten seconds for each thread to finish.
        ASSERT_TRUE (thread->waitForThreadToExit (10000));
    }

    EXPECT_FALSE (deep.chunk.has_value());
    ASSERT_TRUE (real.chunk.has_value());
    EXPECT_EQ (real.chunk->values.size(), static_cast<size_t> (numParams));
    EXPECT_EQ (real.chunk->viewType, 3);
}

TEST (LegacyTree, SetsTheLiveValuesBySnapshotZerosPositions)
{
    // "PARAM_ID" deliberately wrong: positions count, ids do not. 70 children: the last 8 change nothing.
    ValueTree snapshot ("SNAPSHOT");
    snapshot.setProperty ("SNAP_NO", 0, nullptr);
    for (int p = 0; p < 70; ++p)
    {
        // PARAM_IDs count down from 69, so ids and positions disagree. std::min keeps paramInfo in
        // range for the positions past the last parameter.
        const auto value = p == SNAPSHOT      ? 3.0
                           : p == THRESHOLD_1 ? -21.0
                           : p == MIX_2       ? 55.0
                                              : paramInfo[std::min (p, numParams - 1)].defaultValue;
        snapshot.appendChild (param (69 - p, value), nullptr);
    }
    // Snapshot 1 comes first and holds -30, which must have no effect.
    const auto tree = treeOf ("TARNEL_ALPHA", { snapshotTree (1, { param (THRESHOLD_1, -30.0) }), snapshot });

    TarnelPluginInstance instance;
    RecordingLoadTarget link (instance.getTarnelParamsManager());
    instance.setPresetLoadTarget (&link);
    restoreState (instance, bytesOf (tree));
    instance.setPresetLoadTarget (nullptr);

    const auto& model = instance.getTarnelParamsManager();
    // The value at SNAPSHOT's position selects snapshot 3, and the positional values are then
    // recorded there inside one frame.
    EXPECT_EQ (model.getCurrentSnapshot(), 3);
    EXPECT_EQ (model.getParamValue (THRESHOLD_1), -21.0f);
    EXPECT_EQ (model.getParamValue (MIX_2), 55.0f);
    EXPECT_EQ (model.getSnapshotValue (3, THRESHOLD_1), -21.0f) << "recorded into the snapshot it selected";
    EXPECT_EQ (model.getSnapshotValue (0, THRESHOLD_1), static_cast<float> (paramInfo[THRESHOLD_1].defaultValue));
    EXPECT_EQ (link.begins, 1);
    EXPECT_EQ (link.ends, 1);
    EXPECT_EQ (link.thresholdAtEnd, -21.0f);
}

TEST (LegacyTree, WithoutSnapshotZeroNoValueChanges)
{
    const auto tree =
        treeOf ("TARNEL_ALPHA", { snapshotTree (1, { param (0, 4.0), param (1, 2.0) }), snapshotTree (31, { param (0, 4.0) }) });
    TarnelPluginInstance reference;
    TarnelPluginInstance instance;
    restoreState (instance, bytesOf (tree));
    // Without a snapshot 0, the state saved afterwards equals a fresh instance's.
    EXPECT_EQ (saveState (instance), saveState (reference));
}

TEST (LegacyTree, RestoresOnlyTheSettingsItKnew)
{
    const auto tree = treeOf ("TARNEL_ALPHA",
                              { treeOf ("SETTINGS",
                                        { naParam (IS_CONNECTED, true),
                                          naParam (PARAM_AB, 1),
                                          naParam (INPUT_RMS_L, -2.0),
                                          naParam (GR_R, 3.0),
                                          naParam (CONNECTED_DEV_SN, 99),
                                          naParam (SHOULD_BE_CONNECTED, false),
                                          naParam (CAN_UNDO, true),
                                          naParam (SNAPSHOT_VISIBLE, true),
                                          naParam (LINKED_ENGAGE, true),
                                          naParam (GR_ZOOM, true) }) });

    TarnelPluginInstance instance;
    auto& model = instance.getTarnelParamsManager();
    // Set before the restore, so the reset of the meters to -100 is visible.
    model.setNonAutomatableParamValue (nullptr, INPUT_RMS_L, -7.0);
    restoreState (instance, bytesOf (tree));

    struct Expected
    {
        int index;
        var value;
    };
    // Of the ten settings, only PARAM_AB, CONNECTED_DEV_SN and SHOULD_BE_CONNECTED are taken. The
    // meters and gain reduction are reset, and the rest keep their start values.
    const Expected expected[] = {
        { IS_CONNECTED, false },  { PARAM_AB, 1 },
        { INPUT_RMS_L, -100.0 },  { GR_R, 0.0 },
        { CONNECTED_DEV_SN, 99 }, { SHOULD_BE_CONNECTED, false },
        { CAN_UNDO, false },      { SNAPSHOT_VISIBLE, false },
        { LINKED_ENGAGE, false }, { GR_ZOOM, false },
    };
    for (const auto& e : expected)
        EXPECT_EQ (model.getNonAutomatableParamValue (e.index), e.value) << naParamName[e.index];
}

TEST (SavedState, BadBlocksAreRejectedAndChangeNothing)
{
    ChangedInstance reference;
    const auto valid = saveState (reference.instance);

    // Copies the valid block and overwrites bytes from the given offset on.
    const auto patched = [&valid] (size_t offset, std::initializer_list<uint8> bytes)
    {
        auto block = valid;
        for (auto b : bytes)
            block[offset++] = static_cast<char> (b);
        return block;
    };

    // Offsets in the written form: the root's child count follows "TARNEL_1_0_0\0" and its zero
    // property count; the first snapshot's child count follows its "SNAP_NO" property.
    const size_t rootChildCount = 14;
    const size_t firstSnapshotChildCount = 42;
    // Checks the byte at each offset before patching, so a changed layout fails here instead of
    // patching the wrong place.
    ASSERT_EQ (static_cast<uint8> (valid[rootChildCount]), 0x01);
    ASSERT_EQ (static_cast<uint8> (valid[firstSnapshotChildCount]), 0x01);

    MemoryBlock oversized (valid);
    // A full valid state followed by maxStateBytes zero bytes.
    oversized.append (MemoryBlock (TarnelStateFormat::maxStateBytes).getData(), TarnelStateFormat::maxStateBytes);

    struct Case
    {
        std::string name;
        MemoryBlock bytes;
    };
    std::vector<Case> cases {
        { "empty", MemoryBlock() },
        { "one byte", MemoryBlock ("T", 1) },
        { "a valid tree of another type", bytesOf (documentedDefaultState().createCopy().getChild (3)) },
        { "root claims 2^31 children", patched (rootChildCount, { 0x04, 0xff, 0xff, 0xff, 0x7f }) },
        { "snapshot claims 2^31 parameters", patched (firstSnapshotChildCount, { 0x04, 0xff, 0xff, 0xff, 0x7f }) },
        { "a property count beyond the block", patched (rootChildCount - 1, { 0x03, 0xff, 0xff, 0x7f }) },
        { "a state with a megabyte of zeros after it", oversized },
        { "a chunk header claiming 2 GB", MemoryBlock ("VC2!\xff\xff\xff\x7f<", 9) },
    };

    // The fixed seed gives the same hundred random blocks, of 1 to 4000 bytes each, on every run.
    std::mt19937 random (42);
    for (int n = 0; n < 100; ++n)
    {
        MemoryBlock block (1 + random() % 4000);
        for (size_t i = 0; i < block.getSize(); ++i)
            block[i] = static_cast<char> (random());
        cases.push_back ({ "random " + std::to_string (n), block });
    }

    // Every length at the start and the end of a full state, and a spread in between.
    for (size_t length = 1; length < valid.getSize(); length += (length < 200 || length > valid.getSize() - 200) ? 1 : 1009)
        cases.push_back ({ "truncated to " + std::to_string (length), MemoryBlock (valid.getData(), length) });

    ChangedInstance instance;
    RecordingLoadTarget link (instance.instance.getTarnelParamsManager());
    instance.instance.setPresetLoadTarget (&link);
    const auto before = saveState (instance.instance);

    // A rejected block never reaches the model, so it never freezes the unit link either.
    for (const auto& c : cases)
    {
        // Begins must stay 0 after each block, and the state saved after all of them must equal
        // the one from before.
        restoreState (instance.instance, c.bytes);
        ASSERT_EQ (link.begins, 0) << c.name;
    }
    instance.instance.setPresetLoadTarget (nullptr);
    EXPECT_EQ (saveState (instance.instance), before);
}

TEST (LegacyChunk, RestoresViewScaleAndValuesInsideTheLoadingCalls)
{
    TarnelPluginInstance instance;
    RecordingLoadTarget link (instance.getTarnelParamsManager());
    instance.setPresetLoadTarget (&link);
    // Ids 0, 5 and 12 land on SNAPSHOT, THRESHOLD_1 and OUTPUT_1, as the checks below show.
    restoreState (
        instance,
        legacyChunk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVTARNEL SCALE_FACTOR=\"0.5\" VIEW_TYPE=\"2\">"
                     "<PARAM PARAM_ID=\"0\" VALUE=\"3\"/><PARAM PARAM_ID=\"5\" VALUE=\"-21\"/><PARAM PARAM_ID=\"12\" VALUE=\"7.5\"/>"
                     "</KVTARNEL>"));
    instance.setPresetLoadTarget (nullptr);

    const auto& model = instance.getTarnelParamsManager();
    EXPECT_EQ (instance.viewType, 2);
    // The scale factor is only pending here; it takes effect after a turn of the message loop.
    EXPECT_EQ (instance.pendingScaleFactor, 0.5f);
    EXPECT_EQ (model.getCurrentSnapshot(), 3);
    EXPECT_EQ (model.getParamValue (THRESHOLD_1), -21.0f);
    EXPECT_EQ (model.getParamValue (OUTPUT_1), 7.5f);
    EXPECT_EQ (model.getSnapshotValue (3, THRESHOLD_1), -21.0f) << "recorded into the snapshot the chunk selected";
    EXPECT_EQ (link.begins, 1);
    EXPECT_EQ (link.thresholdAtEnd, -21.0f);

    tarnel::test::pumpPending();
    EXPECT_EQ (instance.scaleFactor, 0.5f) << "the scale factor follows on a later turn";
}

// Values before the snapshot number in the document still belong to the snapshot it names: they
// are live after the restore and stored in that snapshot, and the one before keeps its own.
TEST (LegacyChunk, TheSnapshotNumberIsAppliedBeforeTheValuesWhereverItStands)
{
    // The same two values, with the snapshot number after and before the threshold.
    for (const char* order : { "<P PARAM_ID=\"5\" VALUE=\"-12.5\"/><P PARAM_ID=\"0\" VALUE=\"3\"/>",
                               "<P PARAM_ID=\"0\" VALUE=\"3\"/><P PARAM_ID=\"5\" VALUE=\"-12.5\"/>" })
    {
        const auto chunk = readChunk (legacyChunk (String ("<KVTARNEL>") + order + "</KVTARNEL>"));
        ASSERT_TRUE (chunk.has_value()) << order;
        TarnelParamsManager model (nullptr);
        // Applies the chunk's values straight to a bare model, without an instance.
        TarnelStateFormat::applyLegacyValues (model, *chunk);
        tarnel::test::pumpPending();

        EXPECT_EQ (model.getCurrentSnapshot(), 3) << order;
        EXPECT_EQ (model.getParamValue (THRESHOLD_1), -12.5f) << order;
        EXPECT_EQ (model.getSnapshotValue (3, THRESHOLD_1), -12.5f) << order;
        EXPECT_EQ (model.getSnapshotValue (0, THRESHOLD_1), -5.0f) << order;
    }
}

TEST (LegacyChunk, AViewTypeOrScaleTheMenuCannotSetLeavesTheInstancesOwn)
{
    TarnelPluginInstance instance;
    // An instance setting that an invalid chunk must leave alone.
    instance.viewType = GuiEnums::basicControls;
    restoreState (instance, legacyChunk ("<KVTARNEL SCALE_FACTOR=\"3\" VIEW_TYPE=\"7\"/>"));
    tarnel::test::pumpPending();
    EXPECT_EQ (instance.viewType, GuiEnums::basicControls);
    EXPECT_EQ (instance.scaleFactor, 0.75f);
    // Nothing is left pending for a later turn either.
    EXPECT_EQ (instance.pendingScaleFactor, 0.0f);
}

// Hosts on Linux save and restore from threads of their own while the message thread runs the
// model (the recall, the linkers, the connect timer); the calls hold it off meanwhile.
TEST (SavedState, IsSavedAndRestoredOnAHostThreadWhileTheMessageThreadRuns)
{
    ChangedInstance source;
    const auto saved = saveState (source.instance);

    TarnelPluginInstance target;
    MemoryBlock savedOnHostThread;
    std::atomic<bool> done { false };
    // Three rounds of restore and save on a host thread while this thread runs the message loop.
    std::thread host (
        [&]
        {
            for (int round = 0; round < 3; ++round)
            {
                target.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
                target.getStateInformation (savedOnHostThread);
            }
            done = true;
        });

    // pumpUntil reports whether done was seen. The join comes before the ASSERT, so a failed check
    // never leaves the thread running.
    const bool finished = tarnel::test::pumpUntil ([&done] { return done.load(); });
    host.join();
    ASSERT_TRUE (finished);
    tarnel::test::pumpPending();
    // The last save on the host thread must equal a save on a settled instance.
    EXPECT_EQ (savedOnHostThread, saveState (target));
    expectSnapshotsEqual (source.instance.getTarnelParamsManager(), target.getTarnelParamsManager());
}

// A host writes a parameter and saves the project at once, before the message thread has had a
// turn: the saved state holds the write, as a second insert restoring it shows.
TEST (SavedState, AHostWriteJustBeforeASaveIsInTheState)
{
    TarnelPluginInstance written;
    auto* threshold = written.getParameters()[THRESHOLD_1];
    // Writes the normalised value 0.25 as a host would, with no message-loop turn before the save.
    threshold->setValue (0.25f);
    // Reads back the value the host now sees, which may differ from 0.25 after snapping.
    const auto expected = threshold->getValue();
    const auto saved = saveState (written);

    TarnelPluginInstance restored;
    restoreState (restored, saved);
    EXPECT_EQ (restored.getParameters()[THRESHOLD_1]->getValue(), expected);
    EXPECT_NE (restored.getTarnelParamsManager().getParamValue (THRESHOLD_1), static_cast<float> (paramInfo[THRESHOLD_1].defaultValue));
}
