#include "plugin/core/StateFormat.h"

#include "kv_core/KvValueTreeReader.h"
#include "plugin/core/Main.h"
#include "plugin/core/ParameterTools.h"
#include "plugin/core/ParamsManager.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

using namespace juce;

namespace
{
const Identifier currentType ("TARNEL_1_0_0");
const Identifier alphaType ("TARNEL_ALPHA");
const Identifier snapshotType ("SNAPSHOT");
const Identifier paramType ("PARAM");
const Identifier settingsType ("SETTINGS");
const Identifier naParamType ("NA_PARAM");
const Identifier snapNoId ("SNAP_NO");
const Identifier nameId ("NAME");
const Identifier paramIdId ("PARAM_ID");
const Identifier valueId ("VALUE");

// The framework's XML-in-binary wrapper: magic, text length, UTF-8 text (little-endian integers).
constexpr uint32 legacyChunkMagic = 0x21324356;
constexpr size_t legacyChunkHeaderBytes = 8;
// The chunk of earlier releases holds one element per automatable value under one root; a text
// with more tags than this is not one, and the framework's recursive XML parser never sees it.
// Nesting as deep as the tags allow must fit the small stack of a host's thread.
constexpr int maxLegacyChunkTags = 256;

// The view types and scale factors the main menu can set.
constexpr int firstViewType = GuiEnums::basicControls;
constexpr int lastViewType = GuiEnums::extendedControlsWithSidechain;
constexpr float smallestScaleFactor = 0.5f;
constexpr float largestScaleFactor = 1.0f;
constexpr float defaultScaleFactor = 0.75f;

// A number from a state as an int, or nothing when it is not finite or lies beyond the int range:
// the conversion itself would then be undefined. Fractions are truncated, as the int conversion of
// a var does.
std::optional<int> toInt (const var& value)
{
    const auto d = static_cast<double> (value);
    if (! (d > static_cast<double> (INT_MIN) - 1.0 && d < static_cast<double> (INT_MAX) + 1.0))
        return std::nullopt;
    return static_cast<int> (d);
}

std::optional<int> intProperty (const ValueTree& tree, const Identifier& id)
{
    return tree.hasProperty (id) ? toInt (tree[id]) : std::optional<int> (0);
}

// A value in real units as the model's float, or nothing when it is not finite as a float.
std::optional<float> toFloat (double d)
{
    if (! (std::abs (d) <= static_cast<double> (FLT_MAX)))
        return std::nullopt;
    return static_cast<float> (d);
}

std::optional<float> floatProperty (const ValueTree& tree, const Identifier& id)
{
    return toFloat (tree.hasProperty (id) ? static_cast<double> (tree[id]) : 0.0);
}

bool inRange (int value, int end) noexcept
{
    return value >= 0 && value < end;
}

var naDefault (int index)
{
    return var (ParamData::naParamInfo[index].initialValue);
}

// A non-automatable value from a state in the type its index holds, so that no reader of the
// value ever converts a far-off or non-numeric value; nothing when it cannot be one.
std::optional<var> toNaValue (int index, const var& value)
{
    if (! (value.isBool() || value.isInt() || value.isInt64() || value.isDouble()))
        return std::nullopt;

    const auto d = static_cast<double> (value);
    switch (ParamData::naParamInfo[index].type)
    {
        case ParamData::NaType::boolean:
            if (std::isnan (d))
                return std::nullopt;
            return var (d != 0.0);

        case ParamData::NaType::integer:
            if (const auto i = toInt (value))
                return var (*i);
            return std::nullopt;

        case ParamData::NaType::real: break;
    }

    if (! std::isfinite (d))
        return std::nullopt;
    return var (d);
}

// atoi's reading of a decimal integer (leading white space, a sign, digits up to the first other
// character; 0 without digits), saturated instead of overflowing.
int leadingInt (const String& text)
{
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    int64 magnitude = 0;
    while (CharacterFunctions::isDigit (*p))
    {
        magnitude = std::min<int64> (magnitude * 10 + (*p - '0'), int64 { INT_MAX } + 1);
        ++p;
    }

    const auto value = negative ? -magnitude : magnitude;
    return static_cast<int> (jlimit<int64> (INT_MIN, INT_MAX, value));
}

uint32 littleEndianUint32 (const uint8* bytes) noexcept
{
    return static_cast<uint32> (bytes[0]) | static_cast<uint32> (bytes[1]) << 8 | static_cast<uint32> (bytes[2]) << 16 |
           static_cast<uint32> (bytes[3]) << 24;
}

// Declarations, comments and DTDs are never part of the chunk, and the framework's parser expands
// DTD entities without bound; deep nesting would exhaust the stack of its recursive descent.
bool isPlainShortXml (const String& text)
{
    if (text.contains ("<!"))
        return false;

    int tags = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && ++tags > maxLegacyChunkTags)
            return false;
    return true;
}
} // namespace

ValueTree TarnelStateFormat::createTree (const TarnelParamsManager& model)
{
    ValueTree root (currentType);

    for (int k = 0; k < ParamData::numSnapshots; ++k)
    {
        ValueTree snapshot (snapshotType);
        snapshot.setProperty (snapNoId, k, nullptr);

        for (int i = 0; i < ParamData::numParams; ++i)
        {
            ValueTree param (paramType);
            param.setProperty (nameId, ParamData::paramName[i], nullptr);
            param.setProperty (paramIdId, i, nullptr);
            param.setProperty (valueId, static_cast<double> (model.getSnapshotValue (k, i)), nullptr);
            snapshot.appendChild (param, nullptr);
        }

        root.appendChild (snapshot, nullptr);
    }

    ValueTree settings (settingsType);
    for (int j = 0; j < ParamData::numNaParams; ++j)
    {
        ValueTree naParam (naParamType);
        naParam.setProperty (nameId, ParamData::naParamName[j], nullptr);
        naParam.setProperty (paramIdId, j, nullptr);
        naParam.setProperty (valueId, model.getNonAutomatableParamValue (j), nullptr);
        settings.appendChild (naParam, nullptr);
    }
    root.appendChild (settings, nullptr);

    return root;
}

void TarnelStateFormat::write (const TarnelParamsManager& model, MemoryBlock& dest)
{
    dest.reset();
    MemoryOutputStream out (dest, false);
    createTree (model).writeToStream (out);
    out.flush();
}

std::optional<TarnelStateFormat::LegacyChunk> TarnelStateFormat::readLegacyChunk (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes <= legacyChunkHeaderBytes || numBytes > maxStateBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const uint8*> (data);
    if (littleEndianUint32 (bytes) != legacyChunkMagic)
        return std::nullopt;

    const auto length = static_cast<int32> (littleEndianUint32 (bytes + 4));
    if (length <= 0)
        return std::nullopt;

    // The text ends at its first zero byte or at the block's end, and must be UTF-8 as the
    // framework writes it: other bytes would be walked past their end.
    const auto* textStart = bytes + legacyChunkHeaderBytes;
    const auto available = std::min (static_cast<size_t> (length), numBytes - legacyChunkHeaderBytes);
    const auto* zero = static_cast<const uint8*> (std::memchr (textStart, 0, available));
    const auto textBytes = zero != nullptr ? static_cast<size_t> (zero - textStart) : available;
    if (! KvValueTreeReader::isValidUtf8 (textStart, textBytes))
        return std::nullopt;

    const auto* textChars = reinterpret_cast<const char*> (textStart);
    const String text (CharPointer_UTF8 (textChars), CharPointer_UTF8 (textChars + textBytes));

    if (! isPlainShortXml (text))
        return std::nullopt;

    const auto root = XmlDocument::parse (text);
    if (root == nullptr)
        return std::nullopt;

    LegacyChunk chunk;

    if (const auto scale = toFloat (root->getDoubleAttribute ("SCALE_FACTOR")))
    {
        const auto factor = *scale == 0.0f ? defaultScaleFactor : *scale;
        if (factor >= smallestScaleFactor && factor <= largestScaleFactor)
            chunk.scaleFactor = factor;
    }

    const auto viewType = leadingInt (root->getStringAttribute ("VIEW_TYPE"));
    if (viewType == 0)
        chunk.viewType = static_cast<int> (GuiEnums::extendedControlsWithSidechain);
    else if (viewType >= firstViewType && viewType <= lastViewType)
        chunk.viewType = viewType;

    for (auto* element : root->getChildIterator())
    {
        const auto index = leadingInt (element->getStringAttribute ("PARAM_ID"));
        const auto value = toFloat (element->getDoubleAttribute ("VALUE"));
        if (inRange (index, ParamData::numParams) && value)
            chunk.values.emplace_back (index, *value);
    }

    return chunk;
}

void TarnelStateFormat::applyLegacyValues (TarnelParamsManager& model, const LegacyChunk& chunk)
{
    model.beginLoadingPreset();

    // The snapshot number first, wherever the document has it: the other values belong to the
    // snapshot it names. Recorded into the one before, the recall would take them away again.
    const auto isSnapshot = [] (const auto& entry) { return entry.first == ParamData::SNAPSHOT; };
    const auto snapshot = std::find_if (chunk.values.rbegin(), chunk.values.rend(), isSnapshot);
    if (snapshot != chunk.values.rend())
        model.applySystemValue (ParamData::SNAPSHOT, snapshot->second);
    for (const auto& [index, value] : chunk.values)
        if (index != ParamData::SNAPSHOT)
            model.applySystemValue (index, value);

    model.resyncHostParameters();
    model.endLoadingPreset();
}

ValueTree TarnelStateFormat::readTree (const void* data, size_t numBytes)
{
    if (numBytes > maxStateBytes)
        return {};
    return KvValueTreeReader::read (data, numBytes);
}

bool TarnelStateFormat::restore (TarnelParamsManager& model, const ValueTree& tree)
{
    if (tree.hasType (currentType))
        restoreCurrent (model, tree);
    else if (tree.hasType (alphaType))
        restoreAlpha (model, tree);
    else
        return false;
    return true;
}

void TarnelStateFormat::restoreCurrent (TarnelParamsManager& model, const ValueTree& tree)
{
    model.beginLoadingPreset();

    for (const auto& child : tree)
    {
        if (child.hasType (settingsType))
        {
            restoreSettings (model, child, false);
            continue;
        }
        if (! child.hasType (snapshotType))
            continue;

        const auto k = intProperty (child, snapNoId);
        if (! k || ! inRange (*k, ParamData::numSnapshots))
            continue;

        for (const auto& param : child)
        {
            if (! param.hasType (paramType))
                continue;
            const auto i = intProperty (param, paramIdId);
            const auto v = floatProperty (param, valueId);
            if (i && inRange (*i, ParamData::numParams) && v)
                model.setSnapshotValue (*k, *i, *v);
        }
    }

    // The snapshot named by slot 0 of snapshot 0 becomes current and live: its number as
    // "SNAPSHOT" and its own values as the live ones, whatever the other slots 0 say, so that no
    // snapshot is overwritten with another one's values.
    const auto s =
        TarnelParamsManager::toSnapshotNumber (model.getSnapshotValue (0, ParamData::SNAPSHOT)).value_or (model.getCurrentSnapshot());
    model.applySystemValue (ParamData::SNAPSHOT, static_cast<float> (s));
    for (int k = 0; k < ParamData::numSnapshots; ++k)
        model.setSnapshotValue (k, ParamData::SNAPSHOT, static_cast<float> (s));
    for (int i = ParamData::CHANNEL; i < ParamData::numParams; ++i)
        model.applySystemValue (i, model.getSnapshotValue (s, i));

    model.resyncHostParameters();
    model.endLoadingPreset();
}

void TarnelStateFormat::restoreAlpha (TarnelParamsManager& model, const ValueTree& tree)
{
    model.beginLoadingPreset();

    for (const auto& child : tree)
    {
        if (child.hasType (settingsType))
        {
            restoreSettings (model, child, true);
            continue;
        }
        if (! child.hasType (snapshotType) || intProperty (child, snapNoId) != 0)
            continue;

        // Values by position; their "PARAM_ID" is not consulted.
        for (int p = 0; p < child.getNumChildren() && p < ParamData::numParams; ++p)
            if (const auto v = floatProperty (child.getChild (p), valueId))
                model.applySystemValue (p, *v);
    }

    model.resyncHostParameters();
    model.endLoadingPreset();
}

void TarnelStateFormat::restoreSettings (TarnelParamsManager& model, const ValueTree& settings, bool alpha)
{
    using namespace ParamData;

    for (const auto& child : settings)
    {
        if (! child.hasProperty (paramIdId))
            continue;
        const auto j = toInt (child[paramIdId]);
        if (! j || ! inRange (*j, numNaParams))
            continue;

        if (*j >= INPUT_PEAK_L && *j <= GR_R)
        {
            // Meters show what the unit reports now, never what was saved.
            model.setNonAutomatableParamValue (nullptr, *j, naDefault (*j));
            continue;
        }

        // Never taken over: the connection state, and the undo, redo and paste flags, which
        // describe this instance's own history and clipboard. The earliest form kept nothing of
        // the editor's switches either.
        const bool restorable = *j == PARAM_AB || *j == CHANNEL_SELECTED || *j == CHANNEL_FOCUS || *j == SIDECHAIN_LISTEN ||
                                *j == CONNECTED_DEV_SN || *j == SHOULD_BE_CONNECTED ||
                                (! alpha && (*j == SNAPSHOT_VISIBLE || *j == LINKED_ENGAGE || *j == GR_ZOOM));
        if (! restorable)
            continue;

        // A unit this instance already remembers wins over the saved one.
        if (*j == CONNECTED_DEV_SN && static_cast<double> (model.getNonAutomatableParamValue (CONNECTED_DEV_SN)) != 0.0)
            continue;

        const auto saved = child.hasProperty (valueId) ? child[valueId] : model.getNonAutomatableParamValue (*j);
        if (const auto value = toNaValue (*j, saved))
            model.setNonAutomatableParamValue (nullptr, *j, *value);
    }
}
