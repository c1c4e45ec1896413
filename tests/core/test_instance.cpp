/*
 * Checks the plugin instance as a host sees it: its name, stereo buses, single program and MIDI
 * flags, and that its parameter list holds ParamsManager's host parameters index by index. It also
 * checks that processBlock passes audio through unchanged. The threaded tests let a std::thread
 * act as the host while this thread pumps the JUCE message loop with pumpUntil and pumpPending, so
 * host-thread construction, parameter writes and destruction overlap a running message thread.
 */
#include <gtest/gtest.h>

#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <cstring>
#include <thread>

using namespace juce;

TEST (Instance, ReportsIdentityBusesAndPrograms)
{
    TarnelPluginInstance instance;
    EXPECT_EQ (instance.getName(), "KV Tarnel");
    EXPECT_EQ (instance.getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance.getBusCount (true), 1);
    EXPECT_EQ (instance.getBusCount (false), 1);
    EXPECT_EQ (instance.getNumPrograms(), 1);
    EXPECT_EQ (instance.getCurrentProgram(), 0);
    EXPECT_EQ (instance.getProgramName (0), "KV Tarnel");
    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_FALSE (instance.isMidiEffect());
    EXPECT_EQ (instance.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance.hasEditor());
}

TEST (Instance, PublishesTheParametersInIndexOrder)
{
    TarnelPluginInstance instance;
    const auto& params = instance.getParameters();
    ASSERT_EQ (params.size(), ParamData::numParams);
    for (int i = 0; i < ParamData::numParams; ++i)
    {
        // getName (100) allows up to 100 characters, so full names are compared against the
        // ParamData table; the streamed index names the failing entry.
        EXPECT_EQ (params[i]->getName (100), ParamData::paramName[i]) << i;
        // The published list must hold the very objects the manager owns, in the same index order.
        EXPECT_EQ (params[i], instance.getParamsManager().getHostParameter (i));
    }
}

TEST (Instance, LeavesAudioUntouched)
{
    TarnelPluginInstance instance;
    instance.prepareToPlay (44100.0, 64);
    AudioBuffer<float> buffer (2, 64);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 64; ++s)
            buffer.setSample (c, s, static_cast<float> ((s * 7 + c * 13) % 17) / 17.0f - 0.5f);
    const AudioBuffer<float> original (buffer);
    MidiBuffer midi;

    instance.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), 64 * sizeof (float)), 0);
    EXPECT_TRUE (midi.isEmpty());
}

// Hosts on Linux build and destroy instances, and write parameters, from their own threads while
// JUCE's message thread is busy; under ThreadSanitizer this shows the calls do not race it.
TEST (Instance, IsBuiltUsedAndDestroyedOnAHostThreadWhileTheMessageThreadRuns)
{
    std::atomic<bool> done { false };
    std::thread host (
        [&done]
        {
            for (int round = 0; round < 3; ++round)
            {
                auto instance = std::make_unique<TarnelPluginInstance>();
                for (auto* p : instance->getParameters())
                    p->setValue (round % 2 == 0 ? 1.0f : 0.0f);
                // destroyed with its host writes still queued for the message thread
            }
            done = true;
        });

    // The host thread runs on its own while this thread keeps the message loop turning; the test
    // requires pumpUntil to report that the predicate came true.
    const bool finished = tarnel::test::pumpUntil ([&done] { return done.load(); });
    host.join();
    EXPECT_TRUE (finished);
    // Runs whatever the destroyed instances left queued before the test returns.
    tarnel::test::pumpPending();
}

TEST (Instance, HostThreadWritesAreAppliedWhileTheInstanceIsInUse)
{
    TarnelPluginInstance instance;
    auto& hub = instance.getParamsManager();
    std::atomic<bool> done { false };
    std::thread host (
        [&]
        {
            for (int i = 0; i < 200; ++i)
                instance.getParameters()[ParamData::MIX_1]->setValue (static_cast<float> (i % 101) / 100.0f);
            instance.getParameters()[ParamData::MIX_1]->setValue (0.42f);
            done = true;
        });
    // The host writes may reach the hub only as the loop turns, so pumping goes on until the
    // thread is done and the hub shows 42, which is what the test expects 0.42 to map to.
    tarnel::test::pumpUntil ([&] { return done.load() && hub.getParamValue (ParamData::MIX_1) == 42.0f; });
    host.join();
    EXPECT_EQ (hub.getParamValue (ParamData::MIX_1), 42.0f);
}
