/*
 * Tests the command bus and its product use: listeners are offered each command newest first until
 * one consumes it, and a command nobody consumes goes to the bus's fallback. Each message-loop
 * turn delivers one queued command, in sending order, so every test pumps once per command.
 * Further tests check listener registration, that a destroyed bus deletes its queue undelivered,
 * and which commands the parameter model consumes. The last tests send copy, paste,
 * showDeviceSelector and resetPreset through a plug-in instance.
 */
#include <gtest/gtest.h>

#include "kv_core/CommandManager.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParamsManager.h"
#include "support/MessageLoop.h"

#include <string>
#include <vector>

using namespace juce;
using tarnel::test::pumpPending;

namespace
{
std::unique_ptr<KvCommand> command (const Identifier& id)
{
    return std::make_unique<KvCommand> (id);
}

// Records every command offered to it, in one log shared by all probes of a test.
struct ProbeListener : CommandListener
{
    ProbeListener (std::string nameToUse, std::vector<std::string>& logToUse, Identifier consumesToUse = {})
        : name (std::move (nameToUse)),
          log (logToUse),
          consumes (consumesToUse)
    {
    }

    // Logs "name:id" and returns true only when the id equals consumes, which ends the offering. A
    // probe built without consumes declines every command the tests send it.
    bool commandListenerCallback (KvCommand* c) override
    {
        log.push_back (name + ":" + c->id.toString().toStdString());
        return c->id == consumes;
    }

    std::string name;
    std::vector<std::string>& log;
    Identifier consumes;
};

// The fallback takes ownership of each command that no listener consumed and logs it as
// "fallback:id".
struct RecordingBus : CommandManager
{
    explicit RecordingBus (std::vector<std::string>& logToUse)
        : log (logToUse)
    {
    }

    void commandFallback (std::unique_ptr<KvCommand> c) override { log.push_back ("fallback:" + c->id.toString().toStdString()); }

    std::vector<std::string>& log;
};

// Counts its own destruction through the shared counter, so a test can see that queued commands
// are deleted even though never delivered.
struct CountedCommand : KvCommand
{
    CountedCommand (const Identifier& commandId, int& deletionsToUse)
        : KvCommand (commandId),
          deletions (deletionsToUse)
    {
    }
    ~CountedCommand() override { ++deletions; }
    int& deletions;
};
} // namespace

// Trace: "a" is offered to newer (which consumes only "b"), then consumed by older, so no
// fallback. "b" is consumed by newer and older never sees it. "c" passes both and reaches the
// fallback.
TEST (CommandBus, OffersNewestListenerFirstAndStopsAtTheConsumer)
{
    std::vector<std::string> log;
    RecordingBus bus (log);
    ProbeListener older ("older", log, "a");
    ProbeListener newer ("newer", log, "b");
    bus.addCommandListener (&older);
    bus.addCommandListener (&newer);

    bus.sendCommand (command ("a"));
    bus.sendCommand (command ("b"));
    bus.sendCommand (command ("c"));
    // Three pumps because each turn delivers only one of the three queued commands.
    pumpPending();
    pumpPending();
    pumpPending();

    const std::vector<std::string> expected { "newer:a", "older:a", "newer:b", "newer:c", "older:c", "fallback:c" };
    EXPECT_EQ (log, expected);
}

TEST (CommandBus, DeliversOneCommandPerTurnInSendingOrder)
{
    std::vector<std::string> log;
    RecordingBus bus (log);

    bus.sendCommand (command ("first"));
    bus.sendCommand (command ("second"));
    EXPECT_TRUE (log.empty()) << "nothing is delivered while sending";

    // A message posted now runs after the first delivery and before the second.
    std::vector<std::string> betweenTurns;
    MessageManager::callAsync ([&] { betweenTurns = log; });
    pumpPending();
    pumpPending();

    // The callAsync message was queued behind the first delivery but ahead of the second, so it
    // sees only the first.
    EXPECT_EQ (betweenTurns, std::vector<std::string> { "fallback:first" });
    EXPECT_EQ (log, (std::vector<std::string> { "fallback:first", "fallback:second" }));
    EXPECT_EQ (bus.getNumQueuedCommands(), 0);
}

TEST (CommandBus, ACommandSentDuringADeliveryWaitsForALaterTurn)
{
    std::vector<std::string> log;
    RecordingBus bus (log);

    struct Resender : CommandListener
    {
        explicit Resender (CommandManager& b)
            : bus (b)
        {
        }
        bool commandListenerCallback (KvCommand* c) override
        {
            if (c->id == Identifier ("ping"))
                bus.sendCommand (std::make_unique<KvCommand> (Identifier ("pong")));
            return false;
        }
        CommandManager& bus;
    } resender (bus);
    bus.addCommandListener (&resender);

    bus.sendCommand (command ("ping"));
    // The first turn delivers "ping", during which the resender queues "pong" behind it; "ping"
    // then falls back. Only the second turn delivers "pong".
    pumpPending();
    pumpPending();
    EXPECT_EQ (log, (std::vector<std::string> { "fallback:ping", "fallback:pong" }));
}

TEST (CommandBus, RegistersEachListenerOnceAndIgnoresUnknownRemovals)
{
    std::vector<std::string> log;
    RecordingBus bus (log);
    ProbeListener probe ("probe", log);
    ProbeListener stranger ("stranger", log);

    bus.addCommandListener (&probe);
    bus.addCommandListener (&probe);
    bus.addCommandListener (nullptr);
    bus.removeCommandListener (&stranger);

    bus.sendCommand (command ("x"));
    pumpPending();
    // "probe" appears once although added twice, so a duplicate add is ignored. The null add and
    // the removal of a never-added listener change nothing.
    EXPECT_EQ (log, (std::vector<std::string> { "probe:x", "fallback:x" }));

    log.clear();
    bus.removeCommandListener (&probe);
    bus.sendCommand (command ("y"));
    pumpPending();
    EXPECT_EQ (log, std::vector<std::string> { "fallback:y" });
}

TEST (CommandBus, DestroyingTheBusDeletesQueuedCommandsUndelivered)
{
    std::vector<std::string> log;
    int deletions = 0;
    {
        RecordingBus bus (log);
        bus.sendCommand (std::make_unique<CountedCommand> ("a", deletions));
        bus.sendCommand (std::make_unique<CountedCommand> ("b", deletions));
    }
    // The bus is gone before this pump, so its queued deliveries must not run: the log stays empty
    // and both commands count as deleted.
    pumpPending();
    EXPECT_EQ (deletions, 2);
    EXPECT_TRUE (log.empty());
}

TEST (CommandBus, TheProductIdentifiersCompareEqualToTheirTexts)
{
    EXPECT_EQ (Ids::kvTarnel::copy, Identifier ("copy"));
    EXPECT_EQ (Ids::kvTarnel::paste, Identifier ("paste"));
    EXPECT_EQ (Ids::kvTarnel::undo, Identifier ("undo"));
    EXPECT_EQ (Ids::kvTarnel::redo, Identifier ("redo"));
    EXPECT_EQ (Ids::kvTarnel::resetPreset, Identifier ("resetPreset"));
    EXPECT_EQ (Ids::kvTarnel::showDeviceSelector, Identifier ("showDeviceSelector"));
    EXPECT_EQ (Ids::kvTarnel::revertHardwareSettings, Identifier ("revertHardwareSettings"));
}

TEST (CommandBus, TheModelConsumesItsFourCommandsAndDeclinesTheRest)
{
    TarnelParamsManager model (nullptr);
    struct Case
    {
        const char* id;
        bool consumed;
    };
    // The model consumes only copy, paste, undo and redo; any other id, including one it does not
    // know, is declined and left to the instance.
    const Case cases[] = { { "copy", true },
                           { "paste", true },
                           { "undo", true },
                           { "redo", true },
                           { "resetPreset", false },
                           { "showDeviceSelector", false },
                           { "revertHardwareSettings", false },
                           { "Save hidden preset", false } };
    for (const auto& c : cases)
    {
        KvCommand cmd { Identifier (c.id) };
        EXPECT_EQ (model.commandListenerCallback (&cmd), c.consumed) << c.id;
    }
}

TEST (CommandBus, InstanceCarriesOutCopyAndPasteOnSuccessiveTurns)
{
    TarnelPluginInstance instance;
    auto& hub = instance.getParamsManager();
    hub.setParamValue (nullptr, ParamData::MIX_1, 40.0f);

    instance.sendCommand (command (Ids::kvTarnel::copy));
    instance.sendCommand (command (Ids::kvTarnel::paste));

    // Runs between the two deliveries: after "copy" took 40, before "paste" puts it back.
    bool copiedFirst = false;
    MessageManager::callAsync (
        [&]
        {
            // "CAN_PASTE" already reads true here because "copy" has been delivered. The value is
            // then moved to 10 so that the test can see "paste" restore the copied 40.
            copiedFirst = static_cast<bool> (hub.getNonAutomatableParamValue (ParamData::CAN_PASTE));
            hub.setParamValue (nullptr, ParamData::MIX_1, 10.0f);
        });
    pumpPending();
    pumpPending();

    EXPECT_TRUE (copiedFirst);
    EXPECT_EQ (hub.getParamValue (ParamData::MIX_1), 40.0f);
}

TEST (CommandBus, InstanceFallbackResetsAndDropsWhatNobodyHandles)
{
    TarnelPluginInstance instance;
    auto& hub = instance.getParamsManager();
    hub.setParamValue (nullptr, ParamData::ATTACK_2, 99.0f);

    // Nothing consumes "showDeviceSelector" in this instance, so its fallback drops it and "ATTACK
    // 2" keeps 99.
    instance.sendCommand (command (Ids::kvTarnel::showDeviceSelector));
    pumpPending();
    EXPECT_EQ (hub.getParamValue (ParamData::ATTACK_2), 99.0f);

    // "resetPreset" is declined by the model and carried out by the instance's fallback, which
    // puts "ATTACK 2" back to 30.
    instance.sendCommand (command (Ids::kvTarnel::resetPreset));
    pumpPending();
    EXPECT_EQ (hub.getParamValue (ParamData::ATTACK_2), 30.0f);
}
