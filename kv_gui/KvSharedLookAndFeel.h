#pragma once

#include "kv_gui/KorvaneLookAndFeel.h"

namespace juce
{
// A count of the one KorvaneLookAndFeel of the process. The first count made installs it as the
// default look-and-feel; it stays the default, untouched, while any count lives, so opening or
// closing one editor never disturbs another; the last count puts the framework's own default
// back, closes any menu still showing and deletes it. Hold it as an editor's first member so it
// outlives every child that paints with it. Message thread only.
class KvSharedLookAndFeel
{
public:
    KvSharedLookAndFeel() = default;

    KorvaneLookAndFeel& get() noexcept { return holder->lookAndFeel; }
    KorvaneLookAndFeel* operator->() noexcept { return &get(); }

private:
    struct Holder
    {
        Holder();
        ~Holder();
        KorvaneLookAndFeel lookAndFeel;
    };

    SharedResourcePointer<Holder> holder;

    JUCE_DECLARE_NON_COPYABLE (KvSharedLookAndFeel)
};
} // namespace juce
