#include "plugin/Skins.h"

#include "BinaryData.h"

#include <cstdlib>
#include <memory>

namespace
{
juce::String embeddedText (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}

// Whole decimal number, optionally signed and after leading blanks; anything else is no number.
bool readIndex (const juce::String& text, int& index)
{
    auto t = text.trimStart();
    if (t.isEmpty() || t.length() > 9)
        return false;
    const bool negative = t.startsWithChar ('-');
    auto digits = (negative || t.startsWithChar ('+')) ? t.substring (1) : t;
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return false;
    index = negative ? -digits.getIntValue() : digits.getIntValue();
    return true;
}

// JUCE's memory-block text form: "<byte count>.<6 bits per character>". The count is checked
// against what the characters can carry before anything is allocated for it.
bool readImageData (const juce::String& text, juce::MemoryBlock& block)
{
    const int dot = text.indexOfChar ('.');
    if (dot <= 0 || dot > 10)
        return false;
    const auto count = text.substring (0, dot);
    if (! count.containsOnly ("0123456789"))
        return false;
    const auto bytes = (juce::int64)count.getLargeIntValue();
    const auto capacity = ((juce::int64) (text.length() - dot - 1) * 6) / 8;
    if (bytes > capacity)
        return false;
    return block.fromBase64Encoding (text);
}

// Decodes one mode's document into its table row: a picture goes to the entry its number names,
// and the entry at the element's position is cached. Elements beyond the table, with a number
// outside it or with unreadable data are skipped.
template <size_t N>
void decodeDocument (const juce::String& text, std::array<juce::Image, N>& row, juce::int64 (*code) (int, int), int mode)
{
    const auto root = juce::parseXML (text);
    if (root == nullptr)
        return;

    const int children = juce::jmin (root->getNumChildElements(), (int)N);
    for (int i = 0; i < children; ++i)
    {
        const auto* child = root->getChildElement (i);
        int n = 0;
        if (! readIndex (child->getStringAttribute ("imageNo"), n) || ! juce::isPositiveAndBelow (n, (int)N))
            continue;

        juce::MemoryBlock block;
        if (! readImageData (child->getStringAttribute ("imageData"), block))
            continue;

        row[(size_t)n] = juce::ImageFileFormat::loadFrom (block.getData(), block.getSize());
        juce::ImageCache::addImageToCache (row[(size_t)i], code (mode, i));
    }
}

juce::int64 buttonCode (int mode, int image)
{
    return Skins::buttonCacheCode (mode, image);
}
juce::int64 knobCode (int mode, int frame)
{
    return Skins::knobCacheCode (mode, frame);
}

// Looks every picture up, picture by picture across the modes; true when all were cached.
template <size_t N> bool lookUp (std::array<std::array<juce::Image, N>, Skins::numModes>& table, juce::int64 (*code) (int, int))
{
    bool complete = true;
    for (int k = 0; k < (int)N; ++k)
        for (int m = 0; m < Skins::numModes; ++m)
        {
            table[(size_t)m][(size_t)k] = juce::ImageCache::getFromHashCode (code (m, k));
            complete = complete && table[(size_t)m][(size_t)k].isValid();
        }
    return complete;
}

template <size_t N>
void load (std::array<std::array<juce::Image, N>, Skins::numModes>& table,
           juce::int64 (*code) (int, int),
           const Skins::DocumentSource& documents)
{
    if (lookUp (table, code))
        return;

    // All three documents are read before any picture is decoded.
    std::array<juce::String, Skins::numModes> texts;
    for (int m = 0; m < Skins::numModes; ++m)
        texts[(size_t)m] = documents (m);
    for (int m = 0; m < Skins::numModes; ++m)
        decodeDocument (texts[(size_t)m], table[(size_t)m], code, m);
}
} // namespace

namespace Skins
{
juce::String embeddedButtonDocument (int mode)
{
    switch (mode)
    {
        case 0: return embeddedText (BinaryData::KV_Button_xml, BinaryData::KV_Button_xmlSize);
        case 1: return embeddedText (BinaryData::RQ_Button_xml, BinaryData::RQ_Button_xmlSize);
        case 2: return embeddedText (BinaryData::WN_Button_xml, BinaryData::WN_Button_xmlSize);
        default: return {};
    }
}

juce::String embeddedKnobDocument (int mode)
{
    switch (mode)
    {
        case 0: return embeddedText (BinaryData::KV_Knob_xml, BinaryData::KV_Knob_xmlSize);
        case 1: return embeddedText (BinaryData::RQ_Knob_xml, BinaryData::RQ_Knob_xmlSize);
        case 2: return embeddedText (BinaryData::WN_Knob_xml, BinaryData::WN_Knob_xmlSize);
        default: return {};
    }
}

juce::Image buttonShadow()
{
    return juce::ImageCache::getFromMemory (BinaryData::button_shadow_png, BinaryData::button_shadow_pngSize);
}

juce::Image knobShadow()
{
    return juce::ImageCache::getFromMemory (BinaryData::knob_shadow_png, BinaryData::knob_shadow_pngSize);
}
} // namespace Skins

void loadButtonSkin (ButtonSkin& skin)
{
    loadButtonSkin (skin, Skins::embeddedButtonDocument);
}

void loadKnobSkin (KnobSkin& skin)
{
    loadKnobSkin (skin, Skins::embeddedKnobDocument);
}

void loadButtonSkin (ButtonSkin& skin, const Skins::DocumentSource& documents)
{
    load (skin, buttonCode, documents);
}

void loadKnobSkin (KnobSkin& skin, const Skins::DocumentSource& documents)
{
    load (skin, knobCode, documents);
}
