// A host session that holds the VST3 and the LV2 at once: each binary carries its own copy of the
// framework and of our code, and neither may disturb the other in one process.
#include "HostPluginWindow.h"
#include "PluginLoader.h"
#include "support/PrivateRuntimeFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

using namespace juce;

namespace
{
void pumpMessages (int milliseconds)
{
    MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 15000)
{
    for (int waited = 0; waited < timeoutMs; waited += 50)
    {
        if (condition())
            return true;
        pumpMessages (50);
    }
    return condition();
}

// The plug-in's own saved tree inside the block a host keeps for an insert: the VST3 host's XML
// document holds the plug-in's bytes as the component's state, the LV2 host's Turtle text as a
// string literal, both in the framework's base64 form.
class SavedSession
{
public:
    explicit SavedSession (AudioPluginInstance& insertToUse)
        : insert (insertToUse)
    {
    }

    ValueTree read() const
    {
        MemoryBlock block;
        insert.getStateInformation (block);
        MemoryBlock bytes;
        if (auto xml = AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize())))
        {
            bytes.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}).trim());
        }
        else
        {
            const auto text = block.toString();
            const auto literal = findStateLiteral (text);
            bytes.fromBase64Encoding (text.substring (literal.getStart(), literal.getEnd()));
        }
        return ValueTree::readFromData (bytes.getData(), bytes.getSize());
    }

    void write (const ValueTree& tree)
    {
        MemoryOutputStream out;
        tree.writeToStream (out);
        const auto encoded = out.getMemoryBlock().toBase64Encoding();

        MemoryBlock block;
        insert.getStateInformation (block);
        if (auto xml = AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize())))
        {
            if (auto* component = xml->getChildByName ("IComponent"))
            {
                component->deleteAllTextElements();
                component->addTextElement (encoded);
            }
            AudioProcessor::copyXmlToBinary (*xml, block);
        }
        else
        {
            auto text = block.toString();
            const auto literal = findStateLiteral (text);
            text = text.replaceSection (literal.getStart(), literal.getLength(), encoded);
            block.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
        insert.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

private:
    // The quoted text after the framework's state property, inside its quotes.
    static Range<int> findStateLiteral (const String& turtle)
    {
        const auto property = turtle.indexOf ("StateString");
        auto start = property < 0 ? -1 : turtle.indexOfChar (property, '"');
        if (start < 0)
            return {};
        while (turtle[start] == '"')
            ++start;
        const auto end = turtle.indexOfChar (start, '"');
        return end < 0 ? Range<int>() : Range<int> (start, end);
    }

    AudioPluginInstance& insert;
};

// One of the values the plug-in saves with a session, found by its name; invalid when missing.
ValueTree savedEntry (const ValueTree& tree, const String& name)
{
    for (const auto& settings : tree)
        if (settings.hasType ("SETTINGS"))
            for (const auto& entry : settings)
                if (entry["NAME"].toString() == name)
                    return entry;
    return {};
}

// The units listed in TARNEL_SIMULATED_UNITS for the plug-ins loaded meanwhile; the earlier
// setting comes back at the end.
class ScopedSimulatedUnits
{
public:
    explicit ScopedSimulatedUnits (const char* serials)
    {
        if (const auto* earlier = std::getenv (name))
            previous = earlier;
        ::setenv (name, serials, 1);
    }

    ~ScopedSimulatedUnits()
    {
        if (previous.has_value())
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

    ScopedSimulatedUnits (const ScopedSimulatedUnits&) = delete;
    ScopedSimulatedUnits& operator= (const ScopedSimulatedUnits&) = delete;

private:
    static constexpr const char* name = "TARNEL_SIMULATED_UNITS";
    std::optional<std::string> previous;
};

// One insert of the plug-in with its window open.
struct Insert
{
    std::unique_ptr<AudioPluginInstance> instance;
    std::unique_ptr<HostPluginWindow> window;

    void load (PluginLoader& format)
    {
        instance = format.load();
        if (instance != nullptr)
            instance->prepareToPlay (48000.0, 256);
    }

    void open (PluginLoader& format, Point<int> position)
    {
        load (format);
        if (instance == nullptr)
            return;
        if (auto* editor = instance->createEditorIfNeeded())
            window = std::make_unique<HostPluginWindow> (editor, position);
    }

    // A session that remembers this unit for the insert and has it connect.
    void remember (int serial)
    {
        ASSERT_NE (instance, nullptr);
        SavedSession session (*instance);
        auto tree = session.read();
        auto remembered = savedEntry (tree, "CONNECTED DEV SN");
        auto shouldConnect = savedEntry (tree, "SHOULD BE CONNECTED");
        ASSERT_TRUE (remembered.isValid() && shouldConnect.isValid());
        remembered.setProperty ("VALUE", serial, nullptr);
        shouldConnect.setProperty ("VALUE", true, nullptr);
        session.write (tree);
    }

    // The serial of the unit the insert drives, as its saved session tells; 0 while it drives none.
    int drivenUnit() const
    {
        if (instance == nullptr)
            return 0;
        const auto tree = SavedSession (*instance).read();
        return static_cast<bool> (savedEntry (tree, "IS CONNECTED")["VALUE"])
                   ? static_cast<int> (savedEntry (tree, "CONNECTED DEV SN")["VALUE"])
                   : 0;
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

// Each format of the plug-in simulates the units of TARNEL_SIMULATED_UNITS on its own, and a unit
// still has one owner in the host, as a real unit has: an insert of one format that finds a unit
// driven by the other format's insert takes the one left free; an insert that remembers a unit
// driven elsewhere waits for it and gets it once its owner has gone.
TEST (BothFormatsInOneHost, InsertsOfTheTwoFormatsDriveDifferentSimulatedUnits)
{
    const tarnel::test::PrivateRuntimeFolder runtimeFolder;
    ASSERT_FALSE (runtimeFolder.path().empty());
    const ScopedSimulatedUnits units ("258,1234");

    Vst3Loader vst3Format;
    Lv2Loader lv2Format;
    Insert vst3, lv2, lv2Reopened;

    // Restored before the insert's first try to connect, which would find two free units.
    vst3.load (vst3Format);
    vst3.remember (258);
    ASSERT_TRUE (pumpUntil ([&] { return vst3.drivenUnit() == 258; }));

    lv2.load (lv2Format);
    ASSERT_NE (lv2.instance, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return lv2.drivenUnit() == 1234; })) << "drives " << lv2.drivenUnit();

    // The session reopened with another LV2 insert that remembers the VST3 insert's unit.
    lv2Reopened.load (lv2Format);
    lv2Reopened.remember (258);
    pumpMessages (3000);
    EXPECT_EQ (lv2Reopened.drivenUnit(), 0);
    EXPECT_EQ (vst3.drivenUnit(), 258);

    vst3.close();
    EXPECT_TRUE (pumpUntil ([&] { return lv2Reopened.drivenUnit() == 258; })) << "drives " << lv2Reopened.drivenUnit();
    EXPECT_EQ (lv2.drivenUnit(), 1234);

    lv2Reopened.close();
    lv2.close();
}
