// Feeds arbitrary text to every kind of knob as a user types it into the knob's label: the bytes
// become the text a text editor holds (always valid Unicode), the label's editor takes it and
// Return is pressed. The first byte picks channel 1's compressor mode, which sets the attack and
// release ranges. Each knob's reading of the text must give a value within the knob's range, and
// the hub must hold only usable values.
#include "ModelCheck.h"
#include "plugin/controls/Knob.h"
#include "plugin/editor/FullView.h"
#include "plugin/editor/SidechainView.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace juce;

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    TarnelParamsManager hub { nullptr };
    std::unique_ptr<FullView> full = std::make_unique<FullView> (hub, 0);
    std::unique_ptr<SidechainView> sidechain = std::make_unique<SidechainView> (hub, 0);
    std::vector<Knob*> knobs;

    Fixture()
    {
        collect (*full);
        collect (*sidechain);
    }

    ~Fixture()
    {
        full.reset();
        sidechain.reset();
    }

    void collect (Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* knob = dynamic_cast<Knob*> (child))
                knobs.push_back (knob);
            else
                collect (*child);
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The text a text editor could hold: the bytes as UTF-8 when they are valid, each byte as one
// character otherwise; a text editor holds no zero character, so the text ends before one.
String typedText (const uint8_t* data, size_t size)
{
    size_t length = 0;
    while (length < size && data[length] != 0)
        ++length;
    const auto* chars = reinterpret_cast<const char*> (data);
    if (CharPointer_UTF8::isValidString (chars, static_cast<int> (length)))
        return String::fromUTF8 (chars, static_cast<int> (length));

    std::vector<juce_wchar> codePoints (data, data + length);
    codePoints.push_back (0);
    return String (CharPointer_UTF32 (codePoints.data()));
}

bool withinSlider (const Knob& knob, double value)
{
    return std::isfinite (value) && value >= knob.slider.getMinimum() && value <= knob.slider.getMaximum();
}

// The label's editor takes the text and Return is pressed; the editor closes once what Return
// posted is delivered.
void typeInto (Knob& knob, const String& text)
{
    knob.label.showEditor();
    auto* editor = knob.label.getCurrentTextEditor();
    if (editor == nullptr)
        std::abort();
    editor->setText (text, false);
    editor->keyPressed (KeyPress (KeyPress::returnKey));
}

void checkReading (const Knob& knob, const String& text)
{
    const auto number = Knob::readTypedNumber (text);
    if (std::isnan (number) || ! std::isfinite (Knob::parseTypedValue (text)))
        std::abort();
    if (knob.valueFromShown && std::isnan (knob.valueFromShown (number)))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    auto& f = fixture();
    f.hub.setParamValue (nullptr, ParamData::COMP_MODE_1, static_cast<float> (data[0] % 3));
    const auto text = typedText (data + 1, size - 1);

    for (auto* knob : f.knobs)
    {
        checkReading (*knob, text);
        typeInto (*knob, text);
    }
    fuzz::deliverPosted();

    for (auto* knob : f.knobs)
    {
        if (knob->label.isBeingEdited() || ! withinSlider (*knob, knob->slider.getValue()))
            std::abort();
        knob->getSliderValueText();
    }
    fuzz::checkModel (f.hub);
    return 0;
}
