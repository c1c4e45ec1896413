// Writes the seed inputs of the serial-probe fuzz target into the folder given as the argument,
// in the language of SerialProbeScript.h: one unit probed and taken, two units probed one after
// the other with a settings frame first, serial words at the sign's edge, a unit that leaves
// under probe, a silent one whose probe times out, and a report too short to be a frame.
#include "SeedFolder.h"
#include "SerialProbeScript.h"

#include <juce_core/juce_core.h>

using namespace juce;
using namespace serial_probe_script;

namespace
{
class Script
{
public:
    Script& then (Op op, int unit = 0)
    {
        bytes.push_back (step (op, unit));
        return *this;
    }

    Script& send (int unit, const std::vector<uint8_t>& report)
    {
        then (Op::report, unit);
        bytes.push_back (static_cast<uint8_t> (report.size()));
        bytes.insert (bytes.end(), report.begin(), report.end());
        return *this;
    }

    Script& connectRemembering (int serialWord)
    {
        then (Op::connect);
        bytes.push_back (static_cast<uint8_t> (serialWord >> 8));
        bytes.push_back (static_cast<uint8_t> (serialWord));
        return *this;
    }

    void writeTo (const File& folder, const char* name) const { folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size()); }

private:
    std::vector<uint8_t> bytes;
};
} // namespace

int main (int argc, char** argv)
{
    const auto folder = fuzz::seedFolder (argc, argv);
    if (folder == File())
        return 2;

    Script()
        .then (arrive)
        .then (resync)
        .then (pass)
        .send (0, mainFrame (0x0102))
        .then (pass)
        .connectRemembering (0)
        .writeTo (folder, "one_unit_258");

    Script()
        .then (arrive)
        .then (arrive)
        .then (resync)
        .then (pass)
        .send (0, mainFrame (0x04D2, 1))
        .send (0, mainFrame (0x04D2))
        .then (pass)
        .send (1, mainFrame (0x0102))
        .then (pass)
        .connectRemembering (0x04D2)
        .writeTo (folder, "two_units_in_turn");

    Script()
        .then (arrive)
        .then (arrive)
        .then (resync)
        .then (pass)
        .send (0, mainFrame (0x8001))
        .then (pass)
        .send (1, mainFrame (0x8000))
        .then (pass)
        .then (arrive)
        .then (resync)
        .connectRemembering (0x8001)
        .writeTo (folder, "serials_at_the_sign");

    Script().then (arrive).then (resync).then (pass).then (leave).then (resync).then (arrive).then (resync).writeTo (folder,
                                                                                                                     "leaves_under_probe");

    Script()
        .then (arrive)
        .then (arrive)
        .then (resync)
        .then (pass)
        .then (timeout)
        .then (pass)
        .send (1, mainFrame (0x0007))
        .send (1, std::vector<uint8_t> (10, 0))
        .writeTo (folder, "silent_unit_times_out");
    return 0;
}
