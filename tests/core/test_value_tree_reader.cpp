/*
 * Checks that KvValueTreeReader::read gives what ValueTree::readFromData gives for blocks written
 * by ValueTree::writeToStream, and an invalid tree for cut, malformed or hand-made blocks. bytesOf
 * turns a tree into its bytes, and readBounded reads them with the default Limits. Bytes writes a
 * block piece by piece, so a count or size can differ from what actually follows. The last three
 * tests set one field of Limits at a time: a tree exactly at the cap is read, and the same tree is
 * rejected when the cap is one lower.
 */
#include <gtest/gtest.h>

#include "kv_core/KvValueTreeReader.h"

#include <functional>
#include <random>

using namespace juce;

namespace
{
MemoryBlock bytesOf (const ValueTree& tree)
{
    MemoryBlock block;
    // false makes the stream write into block from its start instead of appending, so the block
    // holds only this tree.
    MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    // Flushing before the copy makes the block's size match the bytes written.
    out.flush();
    return block;
}

ValueTree readBounded (const MemoryBlock& block)
{
    // No Limits argument, so every caller here gets the reader's defaults.
    return KvValueTreeReader::read (block.getData(), block.getSize());
}

// A tree that uses every kind of value the framework writes, nested two levels deep.
ValueTree richTree()
{
    ValueTree root ("ROOT");
    root.setProperty ("INT", -123456, nullptr);
    root.setProperty ("INT64", static_cast<int64> (-9000000000LL), nullptr);
    root.setProperty ("YES", true, nullptr);
    root.setProperty ("NO", false, nullptr);
    root.setProperty ("DOUBLE", -0.1234567890123, nullptr);
    root.setProperty ("TEXT", String (CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac")), nullptr);
    root.setProperty ("EMPTY TEXT", String(), nullptr);
    // The explicit length keeps the leading zero byte, which a length taken up to the first NUL
    // would drop.
    root.setProperty ("BINARY", var (MemoryBlock ("\0\1\2\3", 4)), nullptr);
    root.setProperty ("VOID", var(), nullptr);
    // An array inside an array, so nested elements of several types are read too.
    root.setProperty ("ARRAY", var (Array<var> { 1, "two", Array<var> { 3.0, false } }), nullptr);

    for (int i = 0; i < 3; ++i)
    {
        ValueTree child ("CHILD");
        child.setProperty ("N", i, nullptr);
        // setProperty returns the tree it changed, so the LEAF goes in with its property already
        // set.
        child.appendChild (ValueTree ("LEAF").setProperty ("V", i * 0.5, nullptr), nullptr);
        root.appendChild (child, nullptr);
    }
    return root;
}

// Writes the binary form by hand, so a test can state counts that the bytes do not honour.
struct Bytes
{
    MemoryBlock block;
    // Declared after block, so it is built after the block it writes into.
    MemoryOutputStream out { block, false };

    Bytes& text (const char* s)
    {
        // The + 1 writes the terminating NUL, so text ("") writes one zero byte and gives an empty
        // name.
        out.write (s, std::strlen (s) + 1);
        return *this;
    }
    Bytes& count (int n)
    {
        out.writeCompressedInt (n);
        return *this;
    }
    Bytes& raw (std::initializer_list<int> bytes)
    {
        // The cast lets values such as 0xff go through as single bytes.
        for (auto b : bytes)
            out.writeByte (static_cast<char> (b));
        return *this;
    }
    Bytes& intValue (int v)
    {
        // Writes the value as a property value is stored, its size first, so a crafted case can
        // follow a name with a real value.
        var (v).writeToStream (out);
        return *this;
    }
    MemoryBlock done()
    {
        out.flush();
        return block;
    }
};
} // namespace

TEST (ValueTreeReader, ReadsEveryKindOfValueExactlyAsTheFrameworkDoes)
{
    const auto block = bytesOf (richTree());
    const auto bounded = readBounded (block);
    const auto framework = ValueTree::readFromData (block.getData(), block.getSize());

    ASSERT_TRUE (bounded.isValid());
    EXPECT_TRUE (bounded.isEquivalentTo (richTree()));
    EXPECT_TRUE (bounded.isEquivalentTo (framework));
    // Writing the read tree again must give the original bytes, so nothing is lost or reordered.
    EXPECT_EQ (bytesOf (bounded), block) << "writing what was read gives the same bytes";

    EXPECT_TRUE (bounded["INT64"].isInt64());
    EXPECT_TRUE (bounded["DOUBLE"].isDouble());
    EXPECT_TRUE (bounded["YES"].isBool());
    EXPECT_TRUE (bounded["BINARY"].isBinaryData());
    EXPECT_TRUE (bounded["ARRAY"].isArray());
}

TEST (ValueTreeReader, IgnoresBytesAfterTheTreeAsTheFrameworkDoes)
{
    auto block = bytesOf (richTree());
    // Extra bytes after a complete tree must not make an otherwise valid block fail.
    block.append ("tail", 4);
    EXPECT_TRUE (readBounded (block).isEquivalentTo (richTree()));
}

TEST (ValueTreeReader, RejectsEveryTruncationOfAValidTree)
{
    const auto block = bytesOf (richTree());
    // Tries every prefix, from the empty block up to one byte short of the whole.
    for (size_t length = 0; length < block.getSize(); ++length)
        EXPECT_FALSE (KvValueTreeReader::read (block.getData(), length).isValid()) << "length " << length;
}

TEST (ValueTreeReader, RejectsMalformedAndCraftedBlocks)
{
    struct Case
    {
        const char* name;
        std::function<MemoryBlock()> bytes;
    };

    // Each block is built by a function when its case runs, so one case's stream cannot affect
    // another's.
    const Case cases[] = {
        { "empty", [] { return MemoryBlock(); } },
        { "one zero byte", [] { return Bytes().raw ({ 0 }).done(); } },
        { "one letter", [] { return Bytes().raw ({ 'A' }).done(); } },
        { "type without terminator",
          [] {
              return Bytes().raw ({ 'A', 'B', 'C' }).done();
          } },
        { "type is not UTF-8",
          [] {
              return Bytes().raw ({ 0xff, 0xfe, 0 }).count (0).count (0).done();
          } },
        { "type in overlong UTF-8",
          [] {
              return Bytes().raw ({ 'T', 0xc1, 0xba, 0 }).count (0).count (0).done();
          } },
        { "type with a surrogate",
          [] {
              return Bytes().raw ({ 'T', 0xed, 0xa0, 0x80, 0 }).count (0).count (0).done();
          } },
        { "string value in overlong UTF-8",
          [] {
              // Stated size 4 matches the four raw bytes that follow, so only the string's
              // contents should cause the rejection.
              return Bytes().text ("T").count (1).text ("P").count (4).raw ({ 5, 0xc1, 0xba, 0 }).count (0).done();
          } },
        { "huge child count", [] { return Bytes().text ("T").count (0).count (0x7fffffff).done(); } },
        { "child count one more than present",
          [] { return Bytes().text ("T").count (0).count (2).text ("C").count (0).count (0).done(); } },
        { "huge property count", [] { return Bytes().text ("T").count (0x7fffffff).done(); } },
        { "negative property count", [] { return Bytes().text ("T").count (-1).count (0).done(); } },
        { "negative child count", [] { return Bytes().text ("T").count (0).count (-5).done(); } },
        { "count of more than four bytes",
          [] {
              return Bytes().text ("T").raw ({ 0x05, 1, 1, 1, 1, 1 }).count (0).done();
          } },
        { "count above the int range",
          [] {
              return Bytes().text ("T").raw ({ 0x04, 0xff, 0xff, 0xff, 0xff }).count (0).done();
          } },
        { "empty property name", [] { return Bytes().text ("T").count (1).text ("").intValue (1).count (0).done(); } },
        { "property named twice",
          [] { return Bytes().text ("T").count (2).text ("P").intValue (1).text ("P").intValue (2).count (0).done(); } },
        { "property value missing", [] { return Bytes().text ("T").count (1).text ("P").done(); } },
        { "value size beyond the block",
          [] { return Bytes().text ("T").count (1).text ("P").count (0x7fffffff).raw ({ 8 }).count (0).done(); } },
        { "binary value claiming 2 GB",
          [] {
              // The size claims almost 2^31 bytes while only three follow, so the size alone must
              // lead to rejection.
              return Bytes().text ("T").count (1).text ("P").count (0x7ffffff0).raw ({ 8, 1, 2 }).count (0).done();
          } },
        { "string value claiming 2 GB",
          [] {
              return Bytes().text ("T").count (1).text ("P").count (0x7ffffff0).raw ({ 5, 'a', 0 }).count (0).done();
          } },
        { "int value of the wrong size",
          [] {
              // An int value stated at three bytes, a size that differs from the one intValue
              // writes.
              return Bytes().text ("T").count (1).text ("P").count (3).raw ({ 1, 7, 0 }).count (0).done();
          } },
        { "double value cut short",
          [] {
              return Bytes().text ("T").count (1).text ("P").count (5).raw ({ 4, 0, 0, 0, 0 }).count (0).done();
          } },
        { "array claiming 2^31 elements",
          [] {
              return Bytes().text ("T").count (1).text ("P").count (6).raw ({ 7, 0x04, 0xff, 0xff, 0xff, 0x7f }).count (0).done();
          } },
        { "array elements beyond its size",
          [] {
              // The array's stated size of 3 ends before the element that intValue appends.
              return Bytes().text ("T").count (1).text ("P").count (3).raw ({ 7, 0x01, 0x02 }).intValue (1).count (0).done();
          } },
        { "child with an empty type", [] { return Bytes().text ("T").count (0).count (1).text ("").count (0).count (0).done(); } },
        { "trees nested 1000 deep",
          []
          {
              // The root plus 1000 appended levels, 1001 in all, which the default limits must
              // refuse.
              ValueTree root ("T");
              auto leaf = root;
              for (int i = 0; i < 1000; ++i)
              {
                  ValueTree next ("T");
                  leaf.appendChild (next, nullptr);
                  leaf = next;
              }
              return bytesOf (root);
          } },
        { "arrays nested 1000 deep",
          []
          {
              // 1000 arrays wrapped around a single int, stored as one property.
              var nested (1);
              for (int i = 0; i < 1000; ++i)
                  nested = Array<var> { nested };
              return bytesOf (ValueTree ("T").setProperty ("P", nested, nullptr));
          } },
    };

    for (const auto& c : cases)
    {
        const auto block = c.bytes();
        EXPECT_FALSE (readBounded (block).isValid()) << c.name;
    }
}

TEST (ValueTreeReader, RandomBytesAreRejectedOrReadAsTheFrameworkReadsThem)
{
    // A fixed seed makes every round the same on each run, so a reported round number can be
    // replayed.
    std::mt19937 random (20261214);
    for (int round = 0; round < 2000; ++round)
    {
        // Sizes run from 0 to 299 bytes.
        MemoryBlock block (static_cast<size_t> (random() % 300));
        for (size_t i = 0; i < block.getSize(); ++i)
            block[i] = static_cast<char> (random() & 0xff);
        // Printable type names: otherwise nearly every block fails at its first byte.
        if (block.getSize() > 2)
            block[0] = 'T';

        const auto tree = readBounded (block);
        // Rejection is allowed for any random block; only a block the reader accepts is compared
        // with the framework.
        if (tree.isValid())
        {
            // Well-formed by chance: then the framework reads it the same way.
            EXPECT_TRUE (tree.isEquivalentTo (ValueTree::readFromData (block.getData(), block.getSize()))) << "round " << round;
        }
    }
}

TEST (ValueTreeReader, CapsTheNumberOfItems)
{
    ValueTree root ("ROOT");
    for (int i = 0; i < 9; ++i)
        root.appendChild (ValueTree ("C").setProperty ("P", i, nullptr), nullptr);
    const auto block = bytesOf (root); // 1 root + 9 children + 9 properties = 19 items

    KvValueTreeReader::Limits limits;
    // 19 counts the root, the nine children and their nine properties; the same block must fail at
    // 18.
    limits.maxItems = 19;
    EXPECT_TRUE (KvValueTreeReader::read (block.getData(), block.getSize(), limits).isEquivalentTo (root));
    limits.maxItems = 18;
    EXPECT_FALSE (KvValueTreeReader::read (block.getData(), block.getSize(), limits).isValid());
}

TEST (ValueTreeReader, CapsTheNesting)
{
    ValueTree root ("L");
    auto leaf = root;
    for (int depth = 1; depth < 5; ++depth)
    {
        ValueTree next ("L");
        leaf.appendChild (next, nullptr);
        leaf = next;
    }
    // The root counts as the first level, so a maxDepth of 5 holds it exactly and 4 is one short.
    const auto block = bytesOf (root); // five levels

    KvValueTreeReader::Limits limits;
    limits.maxDepth = 5;
    EXPECT_TRUE (KvValueTreeReader::read (block.getData(), block.getSize(), limits).isEquivalentTo (root));
    limits.maxDepth = 4;
    EXPECT_FALSE (KvValueTreeReader::read (block.getData(), block.getSize(), limits).isValid());
}

TEST (ValueTreeReader, CapsThePropertiesOfOneTree)
{
    // Distinct names, as the framework's writer would give them; each value is void.
    const auto treeWith = [] (int numProperties)
    {
        Bytes bytes;
        bytes.text ("T").count (numProperties);
        for (int i = 0; i < numProperties; ++i)
            bytes.text (String::toHexString (i).toRawUTF8()).count (0);
        // Zero children, so the property count is the only thing the caps can catch.
        return bytes.count (0).done();
    };

    // A crafted block of a few hundred kilobytes: read whole, it would take seconds.
    EXPECT_FALSE (readBounded (treeWith (60000)).isValid());

    const auto block = treeWith (20);
    KvValueTreeReader::Limits limits;
    limits.maxProperties = 20;
    // Exactly at the cap, all 20 properties must be read, not just a valid tree.
    EXPECT_EQ (KvValueTreeReader::read (block.getData(), block.getSize(), limits).getNumProperties(), 20);
    limits.maxProperties = 19;
    // One property over the cap makes the whole tree invalid, not cut down to 19.
    EXPECT_FALSE (KvValueTreeReader::read (block.getData(), block.getSize(), limits).isValid());
}
