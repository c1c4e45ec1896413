// A host session that holds the VST3 and the LV2 at once: each binary carries its own copy of the
// framework and of our code, and neither may disturb the other in one process.
#include "HostPluginWindow.h"
#include "PluginLoader.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
void pumpMessages (int milliseconds)
{
    MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// One insert of the plug-in with its window open.
struct Insert
{
    std::unique_ptr<AudioPluginInstance> instance;
    std::unique_ptr<HostPluginWindow> window;

    void open (PluginLoader& format, Point<int> position)
    {
        instance = format.load();
        if (instance == nullptr)
            return;
        instance->prepareToPlay (48000.0, 256);
        if (auto* editor = instance->createEditorIfNeeded())
            window = std::make_unique<HostPluginWindow> (editor, position);
    }

    void close()
    {
        window.reset();
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
    }

    // What a host does with a live insert: automation, an audio block and a saved state, with the
    // window showing the change.
    void use (float value)
    {
        ASSERT_NE (instance, nullptr);
        AudioProcessorParameter* threshold = nullptr;
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (64) == "THRESHOLD 1")
                threshold = parameter;
        ASSERT_NE (threshold, nullptr);
        threshold->setValueNotifyingHost (value);

        AudioBuffer<float> buffer (2, 256);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, 0.25f);
        MidiBuffer midi;
        instance->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getSample (1, 255), 0.25f);

        MemoryBlock state;
        instance->getStateInformation (state);
        EXPECT_GT (state.getSize(), 0u);

        if (window != nullptr)
            window->repaint();
        pumpMessages (100);
    }
};
} // namespace

// Both formats loaded, each with an instance and its window, closed in every order of opening and
// closing, twice over, with fresh host-side formats each time (as a host that rescans has). The
// insert left open goes on working after the other one is gone.
TEST (BothFormatsInOneHost, OpenAndCloseTheirWindowsInEveryOrder)
{
    struct Order
    {
        bool vst3OpensFirst;
        bool vst3ClosesFirst;
    };
    const Order orders[] = { { true, true }, { true, false }, { false, true }, { false, false } };

    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto& order : orders)
        {
            SCOPED_TRACE (testing::Message() << "pass " << pass << ", VST3 opens " << (order.vst3OpensFirst ? "first" : "second")
                                             << ", closes " << (order.vst3ClosesFirst ? "first" : "second"));
            Vst3Loader vst3Format;
            Lv2Loader lv2Format;
            Insert vst3, lv2;
            if (order.vst3OpensFirst)
            {
                vst3.open (vst3Format, { 20, 20 });
                lv2.open (lv2Format, { 420, 300 });
            }
            else
            {
                lv2.open (lv2Format, { 420, 300 });
                vst3.open (vst3Format, { 20, 20 });
            }
            ASSERT_NE (vst3.window, nullptr);
            ASSERT_NE (lv2.window, nullptr);
            pumpMessages (200);

            // Each shows the product's own editor at its default size.
            for (auto* insert : { &vst3, &lv2 })
            {
                EXPECT_EQ (insert->window->getEditor().getWidth(), 825);
                EXPECT_EQ (insert->window->getEditor().getHeight(), 596);
            }
            vst3.use (0.3f);
            lv2.use (0.7f);

            auto& first = order.vst3ClosesFirst ? vst3 : lv2;
            auto& second = order.vst3ClosesFirst ? lv2 : vst3;
            first.close();
            pumpMessages (100);
            second.use (0.5f);
            second.close();
            pumpMessages (100);
        }
    }
}
