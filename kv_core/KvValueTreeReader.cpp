#include "kv_core/KvValueTreeReader.h"

#include <cstring>
#include <optional>
#include <string>

namespace juce
{
namespace
{
// The markers of var's binary form (var::writeToStream).
enum VarMarker : uint8
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

class BoundedParser
{
public:
    BoundedParser (const uint8* data, size_t numBytes, KvValueTreeReader::Limits limitsToUse)
        : pos (data),
          end (data + numBytes),
          limits (limitsToUse)
    {
    }

    ValueTree readRoot()
    {
        auto tree = readTree (1);
        return failed ? ValueTree() : tree;
    }

private:
    size_t remaining() const noexcept { return static_cast<size_t> (end - pos); }

    bool fail()
    {
        failed = true;
        return false;
    }

    bool takeItem()
    {
        if (++items > limits.maxItems)
            return fail();
        return true;
    }

    std::optional<uint8> readByte()
    {
        if (remaining() < 1)
        {
            fail();
            return {};
        }
        return *pos++;
    }

    // OutputStream::writeCompressedInt: a size byte (low 7 bits: 0..4 value bytes, top bit: sign),
    // then the magnitude in little-endian order.
    std::optional<int> readCompressedInt()
    {
        const auto sizeByte = readByte();
        if (! sizeByte)
            return {};

        const int numBytes = *sizeByte & 0x7f;
        if (numBytes > 4 || remaining() < static_cast<size_t> (numBytes))
        {
            fail();
            return {};
        }

        uint32 magnitude = 0;
        for (int i = 0; i < numBytes; ++i)
            magnitude |= static_cast<uint32> (pos[i]) << (8 * i);
        pos += numBytes;

        if (magnitude > 0x7fffffffu)
        {
            fail();
            return {};
        }
        const auto value = static_cast<int> (magnitude);
        return (*sizeByte & 0x80) != 0 ? -value : value;
    }

    // A count of things that follow; each of them takes at least one byte, so a count larger than
    // the bytes left is a lie and is rejected before anything is allocated for it.
    std::optional<int> readCount()
    {
        const auto count = readCompressedInt();
        if (! count || *count < 0 || static_cast<size_t> (*count) > remaining())
        {
            fail();
            return {};
        }
        return count;
    }

    static String utf8 (const uint8* text, size_t length)
    {
        // A copy with its own terminator, so decoding stops inside it whatever the bytes are.
        const std::string copy (reinterpret_cast<const char*> (text), length);
        return String (CharPointer_UTF8 (copy.c_str()));
    }

    // InputStream::readString: UTF-8 up to a terminating zero, which must lie within the block.
    std::optional<String> readString()
    {
        const auto* terminator = static_cast<const uint8*> (std::memchr (pos, 0, remaining()));
        if (terminator == nullptr)
        {
            fail();
            return {};
        }

        const auto length = static_cast<size_t> (terminator - pos);
        if (! KvValueTreeReader::isValidUtf8 (pos, length))
        {
            fail();
            return {};
        }

        auto text = utf8 (pos, length);
        pos = terminator + 1;
        return text;
    }

    static int32 littleEndianInt32 (const uint8* bytes) noexcept
    {
        uint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32> (bytes[i]) << (8 * i);
        int32 result;
        std::memcpy (&result, &v, sizeof (result));
        return result;
    }

    static uint64 littleEndianUint64 (const uint8* bytes) noexcept
    {
        uint64 v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64> (bytes[i]) << (8 * i);
        return v;
    }

    // var::writeToStream: the payload size (marker included), the marker, the payload. Fixed-size
    // kinds must carry exactly their own size: the framework's reader would otherwise lose its
    // place in the stream.
    std::optional<var> readVar (int depth)
    {
        if (depth > limits.maxDepth)
        {
            fail();
            return {};
        }

        const auto numBytes = readCompressedInt();
        if (! numBytes || *numBytes < 0 || static_cast<size_t> (*numBytes) > remaining())
        {
            fail();
            return {};
        }
        if (*numBytes == 0)
            return var();

        const auto* payload = pos + 1;
        const auto payloadSize = static_cast<size_t> (*numBytes - 1);
        const auto marker = *pos;

        const auto fixed = [this, payloadSize] (size_t expected) -> bool { return payloadSize == expected || fail(); };

        std::optional<var> result;
        switch (marker)
        {
            case markerInt:
                if (fixed (4))
                    result = var (littleEndianInt32 (payload));
                break;

            case markerInt64:
                if (fixed (8))
                    result = var (static_cast<int64> (littleEndianUint64 (payload)));
                break;

            case markerBoolTrue:
            case markerBoolFalse:
                if (fixed (0))
                    result = var (marker == markerBoolTrue);
                break;

            case markerDouble:
                if (fixed (8))
                {
                    const auto bits = littleEndianUint64 (payload);
                    double d;
                    std::memcpy (&d, &bits, sizeof (d));
                    result = var (d);
                }
                break;

            case markerString:
            {
                // The writer includes the terminating zero; the text ends at the first zero.
                const auto* zero = static_cast<const uint8*> (std::memchr (payload, 0, payloadSize));
                const auto length = zero != nullptr ? static_cast<size_t> (zero - payload) : payloadSize;
                if (KvValueTreeReader::isValidUtf8 (payload, length))
                    result = var (utf8 (payload, length));
                else
                    fail();
                break;
            }

            case markerBinary: result = var (MemoryBlock (payload, payloadSize)); break;

            case markerArray: return readArray (depth, payloadSize);

            default:
                // Kinds the framework does not read back (undefined, objects) come back as void.
                result = var();
                break;
        }

        if (result)
            pos = payload + payloadSize;
        return result;
    }

    std::optional<var> readArray (int depth, size_t payloadSize)
    {
        ++pos; // the marker
        const auto* arrayEnd = pos + payloadSize;
        const auto* outerEnd = end;
        end = arrayEnd; // the elements must lie within the array's own size

        Array<var> elements;
        std::optional<var> result;
        if (const auto count = readCount())
        {
            for (int i = 0; i < *count && ! failed; ++i)
                if (takeItem())
                    if (auto element = readVar (depth + 1))
                        elements.add (std::move (*element));

            if (! failed && pos == arrayEnd)
                result = var (std::move (elements));
            else
                fail();
        }

        end = outerEnd;
        return result;
    }

    // SharedObject::writeToStream: type, property count, (name, value) pairs, child count, children.
    ValueTree readTree (int depth)
    {
        if (depth > limits.maxDepth || ! takeItem())
        {
            fail();
            return {};
        }

        const auto type = readString();
        if (! type || type->isEmpty())
        {
            fail();
            return {};
        }

        ValueTree tree { Identifier (*type) };

        const auto numProperties = readCount();
        if (numProperties && *numProperties > limits.maxProperties)
            return failTree();
        for (int i = 0; numProperties && i < *numProperties && ! failed; ++i)
        {
            // The framework's writer never repeats a name; a repeat would make the framework
            // compare the two values, which for empty binary values is undefined behaviour.
            const auto name = readString();
            if (! name || name->isEmpty() || tree.hasProperty (Identifier (*name)) || ! takeItem())
                return failTree();

            const auto value = readVar (depth + 1);
            if (! value)
                return failTree();

            tree.setProperty (Identifier (*name), *value, nullptr);
        }

        if (failed)
            return {};

        const auto numChildren = readCount();
        for (int i = 0; numChildren && i < *numChildren && ! failed; ++i)
        {
            auto child = readTree (depth + 1);
            if (failed)
                return {};
            tree.appendChild (child, nullptr);
        }

        return failed ? ValueTree() : tree;
    }

    ValueTree failTree()
    {
        fail();
        return {};
    }

    const uint8* pos;
    const uint8* end;
    const KvValueTreeReader::Limits limits;
    int items = 0;
    bool failed = false;
};
} // namespace

ValueTree KvValueTreeReader::read (const void* data, size_t numBytes)
{
    return read (data, numBytes, Limits());
}

ValueTree KvValueTreeReader::read (const void* data, size_t numBytes, Limits limits)
{
    if (data == nullptr || numBytes == 0)
        return {};

    return BoundedParser (static_cast<const uint8*> (data), numBytes, limits).readRoot();
}
// Only the canonical UTF-8 that the framework's writer produces: the framework decodes overlong
// forms and surrogates on reading but then writes back fewer bytes than it announced, so such
// text would not survive the next save.
bool KvValueTreeReader::isValidUtf8 (const void* data, size_t length)
{
    const auto* text = static_cast<const uint8*> (data);
    size_t i = 0;
    while (i < length)
    {
        const auto lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra;
        uint32 codePoint;
        uint32 smallest;
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            codePoint = lead & 0x1fu;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            codePoint = lead & 0x0fu;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            codePoint = lead & 0x07u;
            smallest = 0x10000;
        }
        else
        {
            return false;
        }

        if (length - i - 1 < extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}
} // namespace juce
