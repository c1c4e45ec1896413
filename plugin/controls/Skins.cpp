#include "plugin/controls/Skins.h"

#include "BinaryData.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
using CodeFunction = juce::int64 (*) (int, int);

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

// JUCE's memory-block text form: "<byte count>.<characters>", each character of the alphabet
// below carrying 6 bits, least significant first. The count is checked against what the
// characters can carry before anything is allocated; a character outside the alphabet makes the
// whole text unreadable.
bool readImageData (const juce::String& text, juce::MemoryBlock& block)
{
    static const auto values = []
    {
        std::array<juce::int8, 256> table;
        table.fill (-1);
        const char* alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
        for (int i = 0; i < 64; ++i)
            table[(size_t)(unsigned char)alphabet[i]] = (juce::int8)i;
        return table;
    }();

    const char* chars = text.toRawUTF8();
    const size_t length = text.getNumBytesAsUTF8();
    const auto* dot = static_cast<const char*> (std::memchr (chars, '.', length));
    if (dot == nullptr || dot == chars || dot - chars > 10)
        return false;

    juce::uint64 bytes = 0;
    for (const char* c = chars; c < dot; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        bytes = bytes * 10 + (juce::uint64) (*c - '0');
    }
    const size_t available = length - (size_t)(dot - chars) - 1;
    if (bytes > (juce::uint64)available * 6 / 8)
        return false;

    block.setSize ((size_t)bytes, false);
    auto* out = static_cast<juce::uint8*> (block.getData());
    juce::uint32 bits = 0;
    int numBits = 0;
    size_t written = 0;
    for (const char* c = dot + 1; written < bytes; ++c)
    {
        const int value = values[(size_t)(unsigned char)*c];
        if (value < 0)
            return false;
        bits |= (juce::uint32)value << numBits;
        numBits += 6;
        if (numBits >= 8)
        {
            out[written++] = (juce::uint8) (bits & 0xff);
            bits >>= 8;
            numBits -= 8;
        }
    }
    return true;
}

// One picture element that passed its checks: where it sits, where it goes, its PNG bytes.
struct Picture
{
    int mode;
    int position;
    int number;
    juce::MemoryBlock data;
    juce::Image image;
};

// Reads one mode's document; elements beyond the table, with a number outside it or with
// unreadable data are skipped.
void collectPictures (const juce::String& text, int mode, int tableSize, std::vector<Picture>& pictures)
{
    const auto root = juce::parseXML (text);
    if (root == nullptr)
        return;

    int position = 0;
    for (auto* child : root->getChildIterator())
    {
        if (position >= tableSize)
            break;
        const int i = position++;
        int n = 0;
        if (! readIndex (child->getStringAttribute ("imageNo"), n) || ! juce::isPositiveAndBelow (n, tableSize))
            continue;
        juce::MemoryBlock data;
        if (! readImageData (child->getStringAttribute ("imageData"), data))
            continue;
        pictures.push_back ({ mode, i, n, std::move (data), {} });
    }
}

// A knob's 453 PNG decodes dominate the first editor's opening, so large sets are spread over the
// cores; each worker only decodes into its own pictures, joined before anything uses them.
void decodeAll (std::vector<Picture>& pictures)
{
    auto decodeRange = [&pictures] (size_t begin, size_t end)
    {
        for (size_t p = begin; p < end; ++p)
            pictures[p].image = juce::ImageFileFormat::loadFrom (pictures[p].data.getData(), pictures[p].data.getSize());
    };

    constexpr size_t picturesPerWorker = 16;
    const size_t workers =
        std::min<size_t> ({ (size_t)std::max (1u, std::thread::hardware_concurrency()), pictures.size() / picturesPerWorker, 8 });
    if (workers < 2)
    {
        decodeRange (0, pictures.size());
        return;
    }

    std::vector<std::thread> threads;
    const size_t share = (pictures.size() + workers - 1) / workers;
    for (size_t w = 1; w < workers; ++w)
    {
        const size_t begin = std::min (pictures.size(), w * share);
        const size_t end = std::min (pictures.size(), (w + 1) * share);
        try
        {
            threads.emplace_back (decodeRange, begin, end);
        }
        catch (const std::system_error&)
        {
            decodeRange (begin, end); // no thread to be had: this one does the work
        }
    }
    decodeRange (0, std::min (pictures.size(), share));
    for (auto& t : threads)
        t.join();
}

// Looks the pictures of the given modes up, picture by picture across the modes; true when all
// were cached.
template <size_t N>
bool lookUp (std::array<std::array<juce::Image, N>, Skins::numModes>& table, CodeFunction code, const std::vector<int>& modes)
{
    bool complete = true;
    for (int k = 0; k < (int)N; ++k)
        for (int m : modes)
        {
            auto& entry = table[(size_t)m][(size_t)k];
            entry = juce::ImageCache::getFromHashCode (code (m, k));
            complete = complete && entry.isValid();
        }
    return complete;
}

// On any miss every picture of the given modes is decoded again: a picture goes to the entry its
// number names, and the entry at the element's position is cached (one and the same in our
// documents). A picture that does not decode leaves an empty entry and is not cached.
template <size_t N>
void load (std::array<std::array<juce::Image, N>, Skins::numModes>& table,
           CodeFunction code,
           const Skins::DocumentSource& documents,
           const std::vector<int>& modes)
{
    if (lookUp (table, code, modes))
        return;

    std::vector<juce::String> texts;
    for (int m : modes)
        texts.push_back (documents (m));

    std::vector<Picture> pictures;
    pictures.reserve (modes.size() * N);
    for (size_t i = 0; i < modes.size(); ++i)
        collectPictures (texts[i], modes[i], (int)N, pictures);
    texts.clear();

    decodeAll (pictures);
    for (auto& p : pictures)
    {
        auto& row = table[(size_t)p.mode];
        row[(size_t)p.number] = p.image;
        juce::ImageCache::addImageToCache (row[(size_t)p.position], code (p.mode, p.position));
    }
}

const std::vector<int> allModes { 0, 1, 2 };

juce::int64 buttonCode (int mode, int image)
{
    return Skins::buttonCacheCode (mode, image);
}
juce::int64 knobCode (int mode, int frame)
{
    return Skins::knobCacheCode (mode, frame);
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
    load (skin, buttonCode, documents, allModes);
}

void loadKnobSkin (KnobSkin& skin, const Skins::DocumentSource& documents)
{
    for (int mode : allModes)
        loadKnobSkinMode (skin, mode, documents);
}

void loadKnobSkinMode (KnobSkin& skin, int mode)
{
    loadKnobSkinMode (skin, mode, Skins::embeddedKnobDocument);
}

void loadKnobSkinMode (KnobSkin& skin, int mode, const Skins::DocumentSource& documents)
{
    if (juce::isPositiveAndBelow (mode, Skins::numModes))
        load (skin, knobCode, documents, { mode });
}
