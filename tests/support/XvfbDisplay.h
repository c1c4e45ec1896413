#pragma once

namespace tarnel::test
{
// Gives a test binary that opens real windows an X server of its own: the first call starts Xvfb
// on a free display and points DISPLAY at it; the server stops when the process ends, after JUCE
// has let go of it. Call before the first window is made. False when no server could be started.
bool useOwnXDisplay();
} // namespace tarnel::test
