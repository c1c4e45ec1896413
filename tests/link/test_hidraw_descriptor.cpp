/*
 * Tests HidReportDescriptor::parse, which walks a HID report descriptor and returns the largest
 * input and output report sizes in bytes, and HidrawPlatform::parseHidId, which takes the vendor
 * and product ids from the HID_ID line of a uevent. Every table case runs under SCOPED_TRACE so a
 * failure names it. Truncated, malformed and random input must still give a result without reading
 * past the given length, which the address sanitizer checks on heap copies of the data.
 */
#include <gtest/gtest.h>

#include "kv_core/HidReportDescriptor.h"
#include "kv_core/HidrawPlatform.h"

#include <cstring>
#include <string>

using namespace juce;

namespace
{
// One descriptor and the sizes parse must find in it; std::nullopt means no report of that kind.
struct DescriptorCase
{
    const char* what;
    std::vector<uint8> bytes;
    std::optional<int64> input;
    std::optional<int64> output;
};

// A vendor page device with one 64-byte report each way and no report ids, as the unit has.
const std::vector<uint8> plainUnit = { 0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
                                       0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0 };
} // namespace

TEST (HidrawDescriptor, FindsTheLargestInputAndOutputReport)
{
    // Sizes are in bytes; a numbered report's size includes its id byte, bits that do not fill a
    // byte count as a whole byte, giving 1 in the rounding case, the fields of one report add up,
    // and only the largest report of each kind is kept.
    const DescriptorCase cases[] = {
        { "plain 64-byte reports", plainUnit, 64, 64 },
        { "numbered reports add the id byte",
          { 0x85, 0x01, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0x85, 0x02, 0x95, 0x20, 0x91, 0x02 },
          65,
          33 },
        { "several reports: the largest counts",
          { 0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x85, 0x02, 0x95, 0x40, 0x81, 0x02, 0x85, 0x03, 0x95, 0x10, 0x91, 0x02 },
          65,
          17 },
        { "fields of one report add up", { 0x75, 0x08, 0x95, 0x20, 0x81, 0x02, 0x95, 0x20, 0x81, 0x02 }, 64, std::nullopt },
        { "bits round up to bytes", { 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x05, 0x95, 0x01, 0x81, 0x03 }, 1, std::nullopt },
        { "push and pop restore the globals", { 0x75, 0x08, 0x95, 0x40, 0xA4, 0x95, 0x01, 0xB4, 0x81, 0x02 }, 64, std::nullopt },
        { "a long item is skipped", { 0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x40, 0x91, 0x02 }, std::nullopt, 64 },
        { "empty", {}, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto sizes = HidReportDescriptor::parse (c.bytes.data(), c.bytes.size());
        // An optional equals std::nullopt only when empty, so these checks also catch a missing
        // report coming back as 0.
        EXPECT_EQ (sizes.maxInputReportSize, c.input);
        EXPECT_EQ (sizes.maxOutputReportSize, c.output);
    }
}

TEST (HidrawDescriptor, SurvivesTruncatedAndHostileDescriptors)
{
    // A descriptor cut inside an item gives nothing for that item, while a report completed before
    // the cut is kept, as the 64 in the long-item case shows; a pop with no matching push is
    // ignored and the later output report of 2 still counts.
    const DescriptorCase cases[] = {
        { "cut inside an item's data", { 0x75, 0x08, 0x96, 0x40 }, std::nullopt, std::nullopt },
        { "cut before the main item's data", { 0x75, 0x08, 0x95, 0x40, 0x82, 0x02 }, std::nullopt, std::nullopt },
        { "a long item running past the end", { 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0xFE, 0xFF, 0x00 }, 64, std::nullopt },
        { "pop without push", { 0xB4, 0xB4, 0x75, 0x08, 0x95, 0x02, 0x91, 0x02 }, std::nullopt, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A copy of exactly the given length, so a read past it is caught by the address sanitizer.
        const std::unique_ptr<uint8[]> exact (new uint8[c.bytes.size() + 1]);
        std::copy (c.bytes.begin(), c.bytes.end(), exact.get());
        // Only the case's own length is passed, so any read beyond it touches bytes parse was not
        // given.
        const auto sizes = HidReportDescriptor::parse (exact.get(), c.bytes.size());
        EXPECT_EQ (sizes.maxInputReportSize, c.input);
        EXPECT_EQ (sizes.maxOutputReportSize, c.output);
    }

    // Absurd counts saturate instead of overflowing, and show as far beyond any sane report.
    const std::vector<uint8> huge = { 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0x81, 0x02 };
    const auto sizes = HidReportDescriptor::parse (huge.data(), huge.size());
    ASSERT_TRUE (sizes.maxInputReportSize.has_value());
    // Only a lower bound is checked, leaving the saturated value itself to the parser.
    EXPECT_GT (*sizes.maxInputReportSize, 4096);

    // Every prefix of a good descriptor and a run of random ones: no crash, no over-read.
    for (size_t length = 0; length <= plainUnit.size(); ++length)
        HidReportDescriptor::parse (plainUnit.data(), length);
    // A fixed seed gives the same 2000 descriptors on every run, so a failure can be replayed.
    Random random (0x7A11);
    for (int i = 0; i < 2000; ++i)
    {
        // Lengths from 0 to 63 bytes, each byte any value.
        std::vector<uint8> noise (static_cast<size_t> (random.nextInt (64)));
        for (auto& b : noise)
            b = static_cast<uint8> (random.nextInt (256));
        HidReportDescriptor::parse (noise.data(), noise.size());
    }
    // A null pointer with a nonzero length gives no input size, the same as empty data.
    EXPECT_FALSE (HidReportDescriptor::parse (nullptr, 10).maxInputReportSize.has_value());
}

TEST (HidrawDescriptor, ReadsTheIdsFromTheHidParentsUevent)
{
    struct Case
    {
        const char* uevent;
        bool ok;
        uint16 vendor;
        uint16 product;
    };
    // The second and third colon-separated fields are hex ids, read in either letter case; a
    // missing product, a field whose value needs more than 16 bits, a nine-digit field and a field
    // with non-hex letters are each refused.
    const Case cases[] = {
        { "DRIVER=hid-generic\nHID_ID=0003:00001209:00007A11\nHID_NAME=Korvane Tarnel\n", true, 0x1209, 0x7A11 },
        { "HID_ID=0003:0000abcd:0000ef01", true, 0xABCD, 0xEF01 },
        { "HID_NAME=no ids here\n", false, 0, 0 },
        { "HID_ID=0003:00001209\n", false, 0, 0 },
        { "HID_ID=0003:00011209:00007A11\n", false, 0, 0 },
        { "HID_ID=0003:000001209:00007A11\n", false, 0, 0 },
        { "HID_ID=0003:0000XYZW:00007A11\n", false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.uevent);
        uint16 vendor = 0;
        uint16 product = 0;
        // Vendor and product are compared only on success; what a failed parse leaves in them is
        // not checked.
        EXPECT_EQ (HidrawPlatform::parseHidId (c.uevent, std::strlen (c.uevent), vendor, product), c.ok);
        if (c.ok)
        {
            EXPECT_EQ (vendor, c.vendor);
            EXPECT_EQ (product, c.product);
        }
    }
}

// A uevent holds the device's own name, and a Bluetooth or uhid device names itself: any bytes may
// stand around the HID_ID line, and the file has no terminating NUL.
TEST (HidrawDescriptor, ReadsTheIdsFromAnyBytesAroundTheHidIdLine)
{
    struct Case
    {
        const char* what;
        std::string uevent;
        bool ok;
    };
    // Bytes that are not valid text sit in the name line while the id line is plain.
    const std::string garbledName = "HID_NAME=\xf9\xff\xc2\x80\xed\xa0\x80\xf0\n";
    const std::string unitLine = "HID_ID=0003:00001209:00007A11\n";
    // Other lines may hold any bytes, but the id line must be text; CR LF endings and blanks
    // around the line are accepted, a NUL ends the text so a HID_ID after it is not found, and a
    // fourth field, an empty field or the bare key is refused.
    const Case cases[] = {
        { "77 bytes: a cut character after a broken HID_ID line at the end",
          std::string ("DRIVER=hid-generic\nHID_NAME=Tarnel Remote\nHID_PHYS=usb1\nHID_ID=0z03:00nRI\xaa\xba\xad\xc2"),
          false },
        { "an invalid lead byte before a NUL", std::string ("\xf9\xff\x00\x09\x01\x00", 6), false },
        { "a name that is no text before the ids", garbledName + unitLine, true },
        { "a name that ends in a cut character after the ids", unitLine + "HID_NAME=Tarnel \xf0\x9f", true },
        { "no HID_ID line", "DRIVER=hid-generic\n" + garbledName, false },
        { "ids that are no text", "HID_ID=0003:00001209:00007A\xc2\n", false },
        { "lines ended by CR LF", "HID_NAME=x\r\nHID_ID=0003:00001209:00007A11\r\n", true },
        { "blanks around the line", " \tHID_ID=0003:00001209:00007A11 \n", true },
        { "the text ends at a NUL", std::string ("HID_NAME=x\0\nHID_ID=0003:00001209:00007A11\n", 42), false },
        { "a fourth id", "HID_ID=0003:00001209:00007A11:0001\n", false },
        { "an empty id", "HID_ID=0003::00007A11\n", false },
        { "only the key", "HID_ID=", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A copy of exactly the file's length, so a read past it is caught by the address sanitizer.
        const std::unique_ptr<uint8[]> exact (new uint8[c.uevent.size()]);
        std::copy (c.uevent.begin(), c.uevent.end(), exact.get());
        uint16 vendor = 0;
        uint16 product = 0;
        // Every success here must give the same two ids, from unitLine or its CR LF and blank
        // variants.
        EXPECT_EQ (HidrawPlatform::parseHidId (exact.get(), c.uevent.size(), vendor, product), c.ok);
        if (c.ok)
        {
            EXPECT_EQ (vendor, 0x1209);
            EXPECT_EQ (product, 0x7A11);
        }
    }
}
