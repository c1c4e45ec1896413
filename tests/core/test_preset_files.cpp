/*
 * Tests of preset files. TarnelPresetFiles picks the file name that is really written, tells
 * whether a save would replace a file, and saves and loads state blocks. TarnelPluginInstance
 * joins these to its own state through savePresetFile and loadPresetFile. Tests that touch the
 * disk work inside a TestFolder, a fresh temporary folder removed at the end. A saved file must
 * hold exactly the bytes getStateInformation returns, and a failed load, or a load of bytes that
 * are no state, leaves the instance as it was.
 */
#include <gtest/gtest.h>

#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "plugin/core/PresetFiles.h"
#include "plugin/core/StateFormat.h"

using namespace juce;
using namespace ParamData;

namespace
{
// A folder of its own for each test, removed afterwards.
struct TestFolder
{
    // The destructor deletes the folder with everything in it, so files left behind by a failing
    // check do not reach other tests.
    TestFolder() { folder.createDirectory(); }
    ~TestFolder() { folder.deleteRecursively(); }

    // ctest runs these tests as parallel processes: each gets a folder no other can pick.
    File folder { File::getSpecialLocation (File::tempDirectory).getChildFile ("tarnel_presets_" + Uuid().toString()) };
};

// The state bytes the instance gives a host.
MemoryBlock stateOf (TarnelPluginInstance& instance)
{
    MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

// The result of loadFileAsData is ignored. A file that cannot be read gives an empty block, which
// then fails the comparison.
MemoryBlock contentsOf (const File& file)
{
    MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

TEST (PresetFiles, TheWrittenFileAlwaysEndsInKvrp)
{
    // The folder is never created, so the expected names follow from the path alone.
    const File folder ("/presets");
    struct Case
    {
        const char* typed;
        const char* written;
    };
    // Only the text after the last dot counts as the extension. "vocals.txt" becomes
    // "vocals.kvrp", "drums.bus.v2" loses ".v2", and a name already ending in .kvrp stays as it
    // is.
    const Case cases[] = {
        { "vocals", "vocals.kvrp" },
        { "vocals.txt", "vocals.kvrp" },
        { "drums.bus.v2.kvrp", "drums.bus.v2.kvrp" },
        { "drums.bus.v2", "drums.bus.kvrp" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TarnelPresetFiles::targetFor (folder.getChildFile (c.typed)), folder.getChildFile (c.written)) << c.typed;
}

TEST (PresetFiles, TheQuestionBeforeASaveIsAboutTheFileReallyWritten)
{
    TestFolder dir;
    ASSERT_TRUE (dir.folder.getChildFile ("mix.kvrp").create());
    ASSERT_TRUE (dir.folder.getChildFile ("notes.txt").create());

    // wouldReplace asks about the file targetFor would write. "mix" finds the existing mix.kvrp,
    // but "notes.txt" would write notes.kvrp, which does not exist.
    EXPECT_TRUE (TarnelPresetFiles::wouldReplace (dir.folder.getChildFile ("mix")));
    EXPECT_TRUE (TarnelPresetFiles::wouldReplace (dir.folder.getChildFile ("mix.kvrp")));
    EXPECT_FALSE (TarnelPresetFiles::wouldReplace (dir.folder.getChildFile ("notes.txt"))) << "notes.kvrp is written, notes.txt stays";
    EXPECT_FALSE (TarnelPresetFiles::wouldReplace (dir.folder.getChildFile ("vocals")));
}

TEST (PresetFiles, ASavedPresetHoldsTheStateAndLoadsIntoAnotherInstance)
{
    TestFolder dir;
    TarnelPluginInstance source;
    auto& model = source.getTarnelParamsManager();
    model.applySystemValue (CHANNEL, 2.0f);
    model.applySystemValue (THRESHOLD_2, -17.0f);
    // The source remembers unit 1111, and the target below remembers 2222, so the load can show
    // that the target keeps its own.
    model.setNonAutomatableParamValue (nullptr, CONNECTED_DEV_SN, 1111);

    ASSERT_TRUE (source.savePresetFile (dir.folder.getChildFile ("bass")));
    const auto file = dir.folder.getChildFile ("bass.kvrp");
    // The file holds exactly the state bytes, with nothing added around them.
    EXPECT_EQ (contentsOf (file), stateOf (source));
    // Exactly one visible entry, the preset itself.
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (File::findFilesAndDirectories | File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (File::findFilesAndDirectories, ".*"), 0) << "no temporary file is left behind";

    TarnelPluginInstance target;
    target.getTarnelParamsManager().setNonAutomatableParamValue (nullptr, CONNECTED_DEV_SN, 2222);
    ASSERT_TRUE (target.loadPresetFile (file));
    EXPECT_EQ (target.getTarnelParamsManager().getParamValue (THRESHOLD_2), -17.0f);
    EXPECT_EQ (target.getTarnelParamsManager().getNonAutomatableParamValue (CONNECTED_DEV_SN), var (2222)) << "the remembered unit stays";
}

TEST (PresetFiles, SavingOverAFileReplacesItWhole)
{
    TestFolder dir;
    const auto file = dir.folder.getChildFile ("mix.kvrp");
    // Fills the file first with 400000 zero bytes, far more than a fresh state needs, so an
    // unreplaced tail would make the contents differ.
    MemoryBlock longer (400000, true);
    ASSERT_TRUE (file.replaceWithData (longer.getData(), longer.getSize()));

    TarnelPluginInstance instance;
    ASSERT_TRUE (instance.savePresetFile (file));
    EXPECT_EQ (contentsOf (file), stateOf (instance));
}

TEST (PresetFiles, ASaveThatCannotBeWrittenReportsFailureAndCreatesNothing)
{
    TestFolder dir;
    TarnelPluginInstance instance;
    // Refused cases: a parent folder that does not exist, a default File, and an empty block given
    // straight to save.
    EXPECT_FALSE (instance.savePresetFile (dir.folder.getChildFile ("missing folder").getChildFile ("a")));
    EXPECT_FALSE (instance.savePresetFile (File()));
    EXPECT_FALSE (TarnelPresetFiles::save (dir.folder.getChildFile ("empty.kvrp"), MemoryBlock()));
    // Not even a partial or empty file is left in the folder.
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (File::findFilesAndDirectories, "*"), 0);
}

TEST (PresetFiles, LoadingRefusesWhatCannotBeAState)
{
    TestFolder dir;
    const auto oversized = dir.folder.getChildFile ("huge.kvrp");
    {
        FileOutputStream out (oversized);
        ASSERT_TRUE (out.openedOk());
        // One byte more than a state may have.
        ASSERT_TRUE (out.writeRepeatedByte (0, TarnelStateFormat::maxStateBytes + 1));
    }
    const auto empty = dir.folder.getChildFile ("empty.kvrp");
    ASSERT_TRUE (empty.create());
    const auto unrelated = dir.folder.getChildFile ("notes.kvrp");
    // A readable file whose bytes are no state.
    ASSERT_TRUE (unrelated.replaceWithText ("shopping list"));
    const auto folder = dir.folder.getChildFile ("folder.kvrp");
    ASSERT_TRUE (folder.createDirectory());

    struct Case
    {
        const char* name;
        File file;
        bool readable;
    };
    // The last case is the one where reading succeeds: load returns the bytes, and loadPresetFile
    // reports true.
    const Case cases[] = {
        { "missing", dir.folder.getChildFile ("missing.kvrp"), false },
        { "a folder", folder, false },
        { "empty", empty, false },
        { "far larger than any state", oversized, false },
        { "unrelated bytes", unrelated, true },
    };

    TarnelPluginInstance reference;
    for (const auto& c : cases)
    {
        EXPECT_EQ (TarnelPresetFiles::load (c.file).has_value(), c.readable) << c.name;

        TarnelPluginInstance instance;
        EXPECT_EQ (instance.loadPresetFile (c.file), c.readable) << c.name;
        // Whatever the case, the instance still saves the same state as a fresh reference, so even
        // readable unrelated bytes restore nothing.
        EXPECT_EQ (stateOf (instance), stateOf (reference)) << c.name << " changes nothing";
    }
}
