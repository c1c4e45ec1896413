/*
 * Tests Skins. It covers the embedded XML documents, one per mode for buttons and for knobs, and
 * loading their base64 PNG pictures into ButtonSkin and KnobSkin tables indexed by mode and
 * picture. It also covers how decoded pictures are shared through juce::ImageCache under separate
 * hash codes for buttons and knobs. Loaders take a document source, a function from mode to text,
 * so tests count its calls with CountingSource or feed it malformed text. The fixture empties the
 * cache around each test because cached pictures let a loader skip decoding, which changes both
 * the call counts and which pixel data is shared.
 */
#include <gtest/gtest.h>

#include "plugin/controls/Skins.h"
#include "support/ImageDifference.h"

#include <set>
#include <vector>

namespace
{
// Every test starts and ends with no skin picture in the image cache, as in a fresh process.
class SkinTest : public ::testing::Test
{
protected:
    void SetUp() override { juce::ImageCache::releaseUnusedImages(); }
    void TearDown() override { juce::ImageCache::releaseUnusedImages(); }
};

// Wraps a document source and counts how often loaders ask it for a document. The count shows
// whether a load decoded or was served from the cache.
struct CountingSource
{
    Skins::DocumentSource inner;
    int calls = 0;
    Skins::DocumentSource source()
    {
        // The lambda captures this, so the returned source must not outlive its CountingSource.
        return [this] (int mode)
        {
            ++calls;
            return inner (mode);
        };
    }
};

// Returns true only when every entry of a has pixel data and b's entry at the same place holds
// that very data, meaning both tables hold the same cached images. An empty entry fails the check.
// b is read at a's sizes.
template <typename Table> bool sameRowsShared (const Table& a, const Table& b)
{
    for (size_t m = 0; m < a.size(); ++m)
        for (size_t k = 0; k < a[m].size(); ++k)
            if (a[m][k].getPixelData() == nullptr || a[m][k].getPixelData() != b[m][k].getPixelData())
                return false;
    return true;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    return tarnel::test::differingPixels (a, b) == 0;
}

// Describes one kind of embedded document: its root element, the attribute naming the skin, the
// child element, the name suffix, the picture count and the function giving the text for a mode.
struct DocumentKind
{
    const char* root;
    const char* nameAttribute;
    const char* child;
    const char* suffix;
    int count;
    juce::String (*document) (int mode);
};

const DocumentKind kinds[] = {
    { "buttonData", "buttonName", "buttonImage", "_Button", Skins::numButtonImages, Skins::embeddedButtonDocument },
    { "knobData", "knobName", "knobImage", "_Knob", Skins::numKnobFrames, Skins::embeddedKnobDocument },
};
// Mode names in index order, joined with a kind's suffix to give the expected skin name.
const char* const modeNames[] = { "KV", "RQ", "WN" };
} // namespace

TEST_F (SkinTest, EmbeddedDocumentsHoldOnePictureSizePerKindInTheShippedLayout)
{
    for (const auto& kind : kinds)
    {
        // Size of the first picture of this kind; every later picture, in every mode, must match
        // it.
        juce::Rectangle<int> size;
        for (int mode = 0; mode < Skins::numModes; ++mode)
        {
            SCOPED_TRACE (juce::String (modeNames[mode]) + kind.suffix);
            const auto text = kind.document (mode);
            // Splitting on LF alone leaves the CR on each line, which is checked below. The text
            // ends with CR LF, so the last token is empty.
            const auto lines = juce::StringArray::fromTokens (text, "\n", "");
            ASSERT_EQ (lines.size(), kind.count + 5); // declaration, blank, root, pictures, closing, nothing after the last CR LF
            EXPECT_EQ (lines[lines.size() - 1], "");
            for (int i = 0; i < lines.size() - 1; ++i)
                EXPECT_TRUE (lines[i].endsWithChar ('\r')) << "line " << i;
            EXPECT_EQ (lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r");
            EXPECT_EQ (lines[1], "\r");
            EXPECT_EQ (lines[2],
                       juce::String ("<") + kind.root + " numImages=\"" + juce::String (kind.count) + "\" " + kind.nameAttribute + "=\"" +
                           modeNames[mode] + kind.suffix + "\">\r");
            EXPECT_TRUE (lines[3].startsWith (juce::String ("  <") + kind.child + " imageNo=\"0\" imageData=\""));

            const auto root = juce::parseXML (text);
            ASSERT_NE (root, nullptr);
            ASSERT_EQ (root->getNumChildElements(), kind.count);
            for (int i = 0; i < kind.count; ++i)
            {
                const auto* child = root->getChildElement (i);
                EXPECT_EQ (child->getIntAttribute ("imageNo", -1), i);
                juce::MemoryBlock png;
                // imageData must decode from base64 into PNG bytes that load as a picture with
                // alpha.
                ASSERT_TRUE (png.fromBase64Encoding (child->getStringAttribute ("imageData")));
                const auto image = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
                ASSERT_TRUE (image.isValid()) << "picture " << i;
                EXPECT_TRUE (image.hasAlphaChannel());
                if (size.isEmpty())
                    size = image.getBounds();
                EXPECT_EQ (image.getBounds(), size) << "picture " << i;
            }
        }
    }
}

TEST_F (SkinTest, PicturesFitTheControlsLayouts)
{
    ButtonSkin buttons;
    KnobSkin knobs;
    loadButtonSkin (buttons);
    loadKnobSkin (knobs);

    // Buttons sit 30 px apart in the selectors; the knob's 89 x 92 shadow reaches 7 px beyond each side.
    EXPECT_EQ (buttons[0][0].getBounds(), juce::Rectangle<int> (30, 30));
    EXPECT_EQ (knobs[0][0].getBounds(), juce::Rectangle<int> (75, 75));
    EXPECT_EQ (Skins::buttonShadow().getBounds(), juce::Rectangle<int> (40, 40));
    EXPECT_EQ (Skins::knobShadow().getBounds(), juce::Rectangle<int> (89, 92));
    // Two calls give the same pixel data, so the shadow is shared rather than rebuilt on each
    // call.
    EXPECT_EQ (Skins::knobShadow().getPixelData(), Skins::knobShadow().getPixelData());
}

// Within a mode, consecutive knob frames differ and each button picture differs from the first.
// Between modes, knob frame 75 and each button picture differ.
TEST_F (SkinTest, KnobPointerMovesEveryFrameAndTheModesLookDifferent)
{
    KnobSkin knobs;
    ButtonSkin buttons;
    loadKnobSkin (knobs);
    loadButtonSkin (buttons);
    for (int m = 0; m < Skins::numModes; ++m)
    {
        for (int f = 1; f < Skins::numKnobFrames; ++f)
            EXPECT_FALSE (samePixels (knobs[(size_t)m][(size_t)f - 1], knobs[(size_t)m][(size_t)f])) << "mode " << m << " frame " << f;
        for (int k = 1; k < Skins::numButtonImages; ++k)
            EXPECT_FALSE (samePixels (buttons[(size_t)m][0], buttons[(size_t)m][(size_t)k])) << "mode " << m << " button " << k;
    }
    for (int m = 1; m < Skins::numModes; ++m)
        for (int other = 0; other < m; ++other)
        {
            EXPECT_FALSE (samePixels (knobs[(size_t)m][75], knobs[(size_t)other][75]));
            for (int k = 0; k < Skins::numButtonImages; ++k)
                EXPECT_FALSE (samePixels (buttons[(size_t)m][(size_t)k], buttons[(size_t)other][(size_t)k]));
        }
}

TEST_F (SkinTest, OneKnobFrameAndOneButtonOfEachModeDrawVisibly)
{
    KnobSkin knobs;
    ButtonSkin buttons;
    loadKnobSkin (knobs);
    loadButtonSkin (buttons);

    // Draws the picture onto a clear canvas of its size and returns the share of pixels with alpha
    // above 200, from 0 to 1.
    auto coverage = [] (const juce::Image& picture)
    {
        juce::Image canvas (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
        {
            juce::Graphics g (canvas);
            g.drawImageAt (picture, 0, 0);
        }
        int opaque = 0;
        for (int y = 0; y < canvas.getHeight(); ++y)
            for (int x = 0; x < canvas.getWidth(); ++x)
                opaque += canvas.getPixelAt (x, y).getAlpha() > 200 ? 1 : 0;
        return (double)opaque / (canvas.getWidth() * canvas.getHeight());
    };
    for (int m = 0; m < Skins::numModes; ++m)
    {
        // A round knob 65 px across covers nearly three fifths of its 75 px square, a button nearly
        // all of its own.
        EXPECT_GT (coverage (knobs[(size_t)m][75]), 0.55) << "mode " << m;
        EXPECT_GT (coverage (buttons[(size_t)m][Skins::released]), 0.9) << "mode " << m;
    }
}

// The first load of each kind reads the three mode documents once each. The second reads none and
// gets the same pixel data from the cache.
TEST_F (SkinTest, FirstControlDecodesLaterOnesShareTheCachedPixels)
{
    CountingSource buttonDocs { Skins::embeddedButtonDocument };
    CountingSource knobDocs { Skins::embeddedKnobDocument };

    ButtonSkin firstButton, secondButton;
    loadButtonSkin (firstButton, buttonDocs.source());
    EXPECT_EQ (buttonDocs.calls, 3);
    loadButtonSkin (secondButton, buttonDocs.source());
    EXPECT_EQ (buttonDocs.calls, 3);
    EXPECT_TRUE (sameRowsShared (firstButton, secondButton));

    KnobSkin firstKnob, secondKnob;
    loadKnobSkin (firstKnob, knobDocs.source());
    EXPECT_EQ (knobDocs.calls, 3);
    loadKnobSkin (secondKnob, knobDocs.source());
    EXPECT_EQ (knobDocs.calls, 3);
    EXPECT_TRUE (sameRowsShared (firstKnob, secondKnob));

    // The buttons' pictures did not get mixed up with the knobs' in the cache.
    EXPECT_EQ (firstButton[2][2].getPixelData(), juce::ImageCache::getFromHashCode (Skins::buttonCacheCode (2, 2)).getPixelData());
    EXPECT_EQ (firstKnob[2][150].getPixelData(), juce::ImageCache::getFromHashCode (Skins::knobCacheCode (2, 150)).getPixelData());
}

// Loading one mode reads only that mode's document. It fills only that row, both in the skin and
// in the cache.
TEST_F (SkinTest, OneKnobModeAloneReadsOnlyItsDocumentAndCachesOnlyItsFrames)
{
    CountingSource docs { Skins::embeddedKnobDocument };
    KnobSkin skin;
    loadKnobSkinMode (skin, 1, docs.source());
    EXPECT_EQ (docs.calls, 1);
    for (int f = 0; f < Skins::numKnobFrames; ++f)
    {
        EXPECT_TRUE (skin[1][(size_t)f].isValid()) << "frame " << f;
        EXPECT_FALSE (skin[0][(size_t)f].isValid()) << "frame " << f;
        EXPECT_FALSE (skin[2][(size_t)f].isValid()) << "frame " << f;
        EXPECT_EQ (juce::ImageCache::getFromHashCode (Skins::knobCacheCode (1, f)).getPixelData(), skin[1][(size_t)f].getPixelData());
        EXPECT_FALSE (juce::ImageCache::getFromHashCode (Skins::knobCacheCode (0, f)).isValid());
        EXPECT_FALSE (juce::ImageCache::getFromHashCode (Skins::knobCacheCode (2, f)).isValid());
    }

    // A knob showing that mode next reads nothing, and a knob asking for all modes decodes only
    // the two that are missing.
    KnobSkin next, all;
    loadKnobSkinMode (next, 1, docs.source());
    EXPECT_EQ (docs.calls, 1);
    loadKnobSkin (all, docs.source());
    EXPECT_EQ (docs.calls, 3);
    EXPECT_EQ (all[1][75].getPixelData(), skin[1][75].getPixelData());

    // Modes outside 0 to numModes - 1 are ignored, and no document is read for them.
    KnobSkin outside;
    loadKnobSkinMode (outside, 3, docs.source());
    loadKnobSkinMode (outside, -1, docs.source());
    EXPECT_EQ (docs.calls, 3);
}

TEST_F (SkinTest, AKnobModeDecodedAloneHasTheSamePicturesAsAllModesDecodedTogether)
{
    std::vector<juce::Image> together; // copies of their own, so the cache can let the originals go
    {
        KnobSkin all;
        loadKnobSkin (all);
        for (const auto& row : all)
            for (const auto& picture : row)
                together.push_back (picture.createCopy());
    }

    for (int mode = 0; mode < Skins::numModes; ++mode)
    {
        // Emptied before each mode so the lone load has to decode rather than reuse cached frames.
        juce::ImageCache::releaseUnusedImages();
        ASSERT_FALSE (juce::ImageCache::getFromHashCode (Skins::knobCacheCode (mode, 0)).isValid());
        KnobSkin alone;
        loadKnobSkinMode (alone, mode);
        for (int f = 0; f < Skins::numKnobFrames; ++f)
            EXPECT_TRUE (samePixels (alone[(size_t)mode][(size_t)f], together[(size_t)(mode * Skins::numKnobFrames + f)]))
                << "mode " << mode << " frame " << f;
    }
}

// When even one picture is missing from the cache, the next load decodes all three documents
// again, taking the count from 3 to 6.
TEST_F (SkinTest, OneMissingPictureMakesTheNextButtonDecodeAllAgain)
{
    CountingSource docs { Skins::embeddedButtonDocument };
    // Holding these images keeps their cache entries in use, so the release below can only drop
    // the one picture left out.
    std::vector<juce::Image> kept;
    {
        ButtonSkin first;
        loadButtonSkin (first, docs.source());
        for (int m = 0; m < Skins::numModes; ++m)
            for (int k = 0; k < Skins::numButtonImages; ++k)
                if (! (m == 2 && k == 2))
                    kept.push_back (first[(size_t)m][(size_t)k]);
    }
    juce::ImageCache::releaseUnusedImages(); // drops only code 30002, which nothing holds
    ASSERT_FALSE (juce::ImageCache::getFromHashCode (Skins::buttonCacheCode (2, 2)).isValid());
    ASSERT_TRUE (juce::ImageCache::getFromHashCode (Skins::buttonCacheCode (2, 1)).isValid());

    ButtonSkin next;
    loadButtonSkin (next, docs.source());
    EXPECT_EQ (docs.calls, 6);
    for (const auto& row : next)
        for (const auto& picture : row)
            EXPECT_TRUE (picture.isValid());
    // Freshly decoded copies, while the cache keeps answering with the older entries.
    EXPECT_NE (next[0][0].getPixelData(), kept.front().getPixelData());
    EXPECT_EQ (juce::ImageCache::getFromHashCode (Skins::buttonCacheCode (0, 0)).getPixelData(), kept.front().getPixelData());
    // The missing entry is filled again by the new decode.
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (Skins::buttonCacheCode (2, 2)).isValid());
}

// Button and knob codes stay distinct across every mode, picture and frame, so both kinds can
// share one cache.
TEST (SkinCodes, ButtonAndKnobCodesNeverCollide)
{
    std::set<juce::int64> codes;
    for (int m = 0; m < Skins::numModes; ++m)
    {
        for (int k = 0; k < Skins::numButtonImages; ++k)
            codes.insert (Skins::buttonCacheCode (m, k));
        for (int f = 0; f < Skins::numKnobFrames; ++f)
            codes.insert (Skins::knobCacheCode (m, f));
    }
    EXPECT_EQ (codes.size(), (size_t)(Skins::numModes * (Skins::numButtonImages + Skins::numKnobFrames)));
    EXPECT_EQ (Skins::knobCacheCode (2, 150), 3150);
    EXPECT_EQ (Skins::buttonCacheCode (0, 0), 10000);
}

namespace
{
// Returns a 2 x 2 PNG with one red pixel, in MemoryBlock's base64 text form. That form is a byte
// count, a full stop and the encoded characters, and the malformed cases below alter each part.
juce::String tinyPicture()
{
    juce::Image image (juce::Image::ARGB, 2, 2, true);
    image.setPixelAt (0, 0, juce::Colours::red);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return png.getMemoryBlock().toBase64Encoding();
}

// A document from (imageNo, imageData) pairs; a null imageNo leaves the attribute out.
juce::String document (const char* root, const char* child, std::initializer_list<std::pair<const char*, juce::String>> pictures)
{
    // Uses the embedded documents' layout: a declaration, a blank line, and CR LF after each
    // element.
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<");
    text << root << ">\r\n";
    for (const auto& [number, data] : pictures)
    {
        text << "  <" << child;
        if (number != nullptr)
            text << " imageNo=\"" << number << "\"";
        text << " imageData=\"" << data << "\"/>\r\n";
    }
    return text << "</" << root << ">\r\n";
}

struct MalformedCase
{
    const char* what;
    juce::String text;
    std::set<int> filled; // entries of mode 0 that end up with a picture
};
} // namespace

// Only mode 0 gets the case's text, and every other mode gets empty text. Bad entries are expected
// to be skipped one at a time, while text that is not usable XML leaves the whole row empty. For
// example, imageNo 3 in a three-picture table is skipped, so only entries 0 and 2 are filled.
TEST_F (SkinTest, MalformedButtonDocumentsLeaveEmptyEntriesWhereTheDataWasBad)
{
    const auto png = tinyPicture();
    const auto doc = [] (std::initializer_list<std::pair<const char*, juce::String>> pictures)
    { return document ("buttonData", "buttonImage", pictures); };
    const MalformedCase cases[] = {
        { "well formed", doc ({ { "0", png }, { "1", png }, { "2", png } }), { 0, 1, 2 } },
        { "empty text", "", {} },
        { "no root element", "<?xml version=\"1.0\"?>\r\n", {} },
        { "not XML", "imageNo=0 <<<", {} },
        { "more elements than the table holds",
          doc ({ { "0", png }, { "1", png }, { "2", png }, { "3", png }, { "1", png }, { "900", png } }),
          { 0, 1, 2 } },
        { "number beyond the table", doc ({ { "0", png }, { "3", png }, { "2", png } }), { 0, 2 } },
        { "negative number", doc ({ { "0", png }, { "-1", png }, { "2", png } }), { 0, 2 } },
        { "number that is no number", doc ({ { "0", png }, { "one", png }, { "2", png } }), { 0, 2 } },
        { "number missing", doc ({ { "0", png }, { nullptr, png }, { "2", png } }), { 0, 2 } },
        { "huge byte count", doc ({ { "0", "99999999999999999999.ABCD" }, { "1", png }, { "2", png } }), { 1, 2 } },
        { "byte count beyond the characters", doc ({ { "0", "2000000000.ABCD" }, { "1", png }, { "2", png } }), { 1, 2 } },
        { "negative byte count", doc ({ { "0", "-64.ABCD" }, { "1", png }, { "2", png } }), { 1, 2 } },
        { "no full stop", doc ({ { "0", png.replaceCharacter ('.', 'A') }, { "1", png }, { "2", png } }), { 1, 2 } },
        { "bytes that are no picture", doc ({ { "0", png }, { "1", "6.ABCDEFGH" }, { "2", png } }), { 0, 2 } },
        { "picture cut short", doc ({ { "0", png.dropLastCharacters (png.length() / 2) }, { "1", png }, { "2", png } }), { 1, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            ButtonSkin skin;
            loadButtonSkin (skin, [&] (int mode) { return mode == 0 ? c.text : juce::String(); });
            for (int k = 0; k < Skins::numButtonImages; ++k)
                EXPECT_EQ (skin[0][(size_t)k].isValid(), c.filled.count (k) == 1) << "picture " << k;
            for (int m = 1; m < Skins::numModes; ++m)
                for (const auto& picture : skin[(size_t)m])
                    EXPECT_FALSE (picture.isValid());
        }
        // Released after each case so pictures cached by one case cannot stand in for the next
        // case's decode.
        juce::ImageCache::releaseUnusedImages();
    }
}

// A document of 160 frames numbered from 0: only the frames that fit the table are kept, and the
// first index past the table is never cached.
TEST_F (SkinTest, KnobDocumentWithTooManyFramesFillsOnlyTheTable)
{
    const auto png = tinyPicture();
    // A bare root with no declaration or line breaks is still read.
    juce::String text ("<knobData>");
    for (int i = 0; i < 160; ++i)
        text << "<knobImage imageNo=\"" << i << "\" imageData=\"" << png << "\"/>";
    text << "</knobData>";

    KnobSkin skin;
    loadKnobSkin (skin, [&] (int mode) { return mode == 1 ? text : juce::String(); });
    for (int f = 0; f < Skins::numKnobFrames; ++f)
        EXPECT_TRUE (skin[1][(size_t)f].isValid()) << "frame " << f;
    EXPECT_FALSE (skin[0][0].isValid());
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (Skins::knobCacheCode (1, 151)).isValid());
}
