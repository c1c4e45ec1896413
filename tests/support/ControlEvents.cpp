/*
 * Builds synthetic mouse events for calling a component's handlers directly, and compares colours
 * channel by channel within a tolerance.
 */
#include "support/ControlEvents.h"

#include <cstdlib>

using namespace juce;

namespace tarnel::test
{
MouseEvent mouseEventOn (Component& component, Point<float> position, ModifierKeys modifiers, Time time)
{
    // The component is both the event's target and its originator. The press position and time
    // equal the event's own, with one click and no drag, so the event reads as a fresh single
    // press at that point.
    return MouseEvent (Desktop::getInstance().getMainMouseSource(),
                       position,
                       modifiers,
                       MouseInputSource::defaultPressure,
                       MouseInputSource::defaultOrientation,
                       MouseInputSource::defaultRotation,
                       MouseInputSource::defaultTiltX,
                       MouseInputSource::defaultTiltY,
                       &component,
                       &component,
                       time,
                       position,
                       time,
                       1,
                       false);
}

bool samePixel (Colour a, Colour b, int tolerance)
{
    // With tolerance 1, (255,10,10,10) matches (254,11,10,10), but not a colour whose red is 2
    // away.
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance &&
           std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace tarnel::test
