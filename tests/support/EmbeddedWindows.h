#pragma once

namespace tarnel::test
{
// A host's container window for a plug-in's own window takes that window's size. The framework's
// LV2 hosting now and then leaves its innermost container at 1 x 1 (reliably once the plug-in's
// library has been loaded a second time in the process), which clips the plug-in's window, drawn
// and at its right size, to nothing on screen. The test host steps in as a host should: every
// window below the given top-level window whose one child is larger than itself gets the child's
// size. Does nothing where the containers already fit.
void fitContainersToEmbeddedWindows (unsigned long topLevelWindow);
} // namespace tarnel::test
