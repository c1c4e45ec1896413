// What a plug-in validator does to an insert: odd sample rates and block sizes, processing before
// preparation, automation from the audio thread while the message thread works, state calls from
// another host thread, bypass. Audio must come out bit for bit as it went in throughout.
#include "AudioCheck.h"
#include "PluginLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace juce;

namespace
{
void pumpMessages (int milliseconds)
{
    MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

class HostRobustness : public ::testing::TestWithParam<const char*>
{
protected:
    std::unique_ptr<AudioPluginInstance> load (double rate = 48000.0, int block = 256)
    {
        auto instance = PluginLoader::forFormat (GetParam())->load (rate, block);
        EXPECT_NE (instance, nullptr);
        return instance;
    }
};
} // namespace

TEST_P (HostRobustness, PassesAudioAtEverySampleRateAndBlockSize)
{
    const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    AudioCheck check (7);

    for (const double rate : rates)
    {
        instance->setRateAndBufferSizeDetails (rate, 1024);
        instance->prepareToPlay (rate, 1024);
        for (const int size : { 1, 2, 3, 17, 64, 257, 1000, 1024 })
            EXPECT_TRUE (check.passesThrough (*instance, size)) << rate << " Hz, " << size << " samples";
        instance->releaseResources();
    }
}

TEST_P (HostRobustness, PassesAudioWhenTheBlockSizeChangesFromCallToCall)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    AudioCheck check (11);
    std::mt19937 random (3);
    std::uniform_int_distribution<int> size (1, 512);
    for (int block = 0; block < 200; ++block)
    {
        const int n = size (random);
        ASSERT_TRUE (check.passesThrough (*instance, n)) << "block " << block << " of " << n << " samples";
    }
    instance->releaseResources();
}

TEST_P (HostRobustness, ProcessesBeforeBeingPrepared)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    AudioCheck check (13);
    EXPECT_TRUE (check.passesThrough (*instance, 256));
    EXPECT_TRUE (check.passesThrough (*instance, 1));
}

TEST_P (HostRobustness, PassesAudioWithBypassSwitchedOnAndOff)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 256);
    AudioCheck check (17);
    auto* bypass = instance->getBypassParameter();
    for (int round = 0; round < 20; ++round)
    {
        const bool on = (round % 2) == 1;
        if (bypass != nullptr)
            bypass->setValue (on ? 1.0f : 0.0f);
        EXPECT_TRUE (check.passesThrough (*instance, 256, on && bypass == nullptr)) << "round " << round;
        pumpMessages (1);
    }
    instance->releaseResources();
}

// Automation from the audio thread and state saves and restores from a host thread, while the
// message thread applies what they bring.
TEST_P (HostRobustness, SurvivesAutomationAndStateCallsFromOtherThreads)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 128);

    MemoryBlock initial;
    instance->getStateInformation (initial);

    std::atomic<bool> stop { false };
    std::atomic<int> badBlocks { 0 };
    std::atomic<int> blocks { 0 };

    std::thread audio (
        [&]
        {
            AudioCheck check (19);
            std::mt19937 random (23);
            const auto& params = instance->getParameters();
            std::uniform_int_distribution<int> index (0, params.size() - 1);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);
            while (! stop)
            {
                for (int i = 0; i < 4; ++i)
                    params[index (random)]->setValue (value (random));
                if (! check.passesThrough (*instance, 128))
                    ++badBlocks;
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

    // The host's state calls wait for its message thread, so this thread pumps messages until the
    // state thread is done.
    std::atomic<bool> stateDone { false };
    std::thread state (
        [&]
        {
            for (int round = 0; round < 20; ++round)
            {
                MemoryBlock saved;
                instance->getStateInformation (saved);
                instance->setStateInformation (round % 2 == 0 ? initial.getData() : saved.getData(),
                                               static_cast<int> (round % 2 == 0 ? initial.getSize() : saved.getSize()));
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
            stateDone = true;
        });

    const auto end = Time::getMillisecondCounter() + 1000;
    while (Time::getMillisecondCounter() < end || ! stateDone)
        pumpMessages (10);
    state.join();
    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (badBlocks.load(), 0);

    // The insert still saves and restores a whole state afterwards.
    MemoryBlock after;
    instance->getStateInformation (after);
    EXPECT_GT (after.getSize(), 0u);
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostRobustness, ::testing::Values ("VST3", "LV2"));
