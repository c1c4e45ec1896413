// Writes the seed inputs of the uevent fuzz target into the folder given as the argument: the
// uevents of the unit and of other HID devices as the kernel writes them, and two that once
// crashed the scan.
#include "SeedFolder.h"
#include <juce_core/juce_core.h>

#include <string>

using namespace juce;

namespace
{
void writeSeed (const File& folder, const char* name, const std::string& bytes)
{
    folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = fuzz::seedFolder (argc, argv);
    if (folder == File())
        return 2;

    writeSeed (folder,
               "unit",
               "DRIVER=hid-generic\nHID_ID=0003:00001209:00007A11\nHID_NAME=Korvane Tarnel\nHID_PHYS=usb-0000:00:14.0-2/input0\n"
               "HID_UNIQ=258\nMODALIAS=hid:b0003g0001v00001209p00007A11\n");
    writeSeed (folder,
               "usb_keyboard",
               "DRIVER=hid-generic\nHID_ID=0003:0000046D:0000C31C\nHID_NAME=USB Keyboard\nHID_PHYS=usb-0000:00:14.0-1/input0\n"
               "HID_UNIQ=\nMODALIAS=hid:b0003g0001v0000046Dp0000C31C\n");
    writeSeed (folder,
               "bluetooth_gamepad",
               "DRIVER=playstation\nHID_ID=0005:0000054C:000009CC\nHID_NAME=Wireless Controller\nHID_PHYS=00:1a:7d:da:71:13\n"
               "HID_UNIQ=a4:53:85:3d:5e:12\nMODALIAS=hid:b0005g0000v0000054Cp000009CC\n");
    writeSeed (
        folder,
        "uhid_named_in_latin1",
        "HID_ID=0006:00001209:00007A11\nHID_NAME=Caf\xe9 \xff\xfe\nHID_PHYS=\nHID_UNIQ=\nMODALIAS=hid:b0006g0000v00001209p00007A11\n");
    writeSeed (folder, "crlf", "HID_NAME=x\r\nHID_ID=0003:00001209:00007A11\r\n");
    writeSeed (folder,
               "broken_id_cut_character",
               "DRIVER=hid-generic\nHID_NAME=Tarnel Remote\nHID_PHYS=usb1\nHID_ID=0z03:00nRI\xaa\xba\xad\xc2");
    writeSeed (folder, "lead_byte_before_nul", std::string ("\xf9\xff\x00\x09\x01\x00", 6));
    return 0;
}
