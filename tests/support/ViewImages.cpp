/*
 * Writes the component's render as a PNG into a "view-images" folder beside the test executable,
 * replacing any earlier file of that name.
 */
#include "support/ViewImages.h"

#include "support/ComponentImages.h"

namespace tarnel::test
{
juce::File writeViewImage (juce::Component& component, const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("view-images");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so the old image has to go first.
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (render (component), out);
    return file;
}
} // namespace tarnel::test
