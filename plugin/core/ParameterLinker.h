#pragma once

#include "kv_core/KvParamsManager.h"

#include <atomic>
#include <deque>
#include <utility>
#include <vector>

// Keeps one pair of twin controls of the two channels equal while the channel mode is "STEREO":
// a change made in the editor on one twin is repeated on the other a turn of the message loop
// later, through text messages the linker posts to itself ("op|index|value": 1 set, 2 begin,
// 3 end). Changes made by the host or the unit are not repeated, and neither are changes made by
// the system itself (no source): a recall, reset, restore, paste or undo writes both twins already.
// Message thread only.
class StereoParameterLinker : public juce::ActionListener,
                              public juce::ActionBroadcaster,
                              public juce::KvParamsManager::AutomatableParamListener
{
public:
    StereoParameterLinker (juce::KvParamsManager& hub, int firstIndex, int secondIndex);
    ~StereoParameterLinker() override;

    StereoParameterLinker (const StereoParameterLinker&) = delete;
    StereoParameterLinker& operator= (const StereoParameterLinker&) = delete;

    void actionListenerCallback (const juce::String& message) override;
    void paramValueChanged (AutomatableParamListener* source, int index, float value) override;
    void paramGestureChanged (AutomatableParamListener* source, int index, bool starting) override;

    bool isLinked() const noexcept { return linked.load(); }
    int getFirstIndex() const noexcept { return firstIndex; }
    int getSecondIndex() const noexcept { return secondIndex; }

protected:
    // Sets the link state; when it goes from unlinked to linked, copies the selected channel.
    void setLinked (bool shouldBeLinked, bool copyWhenLinking);
    void updateParamFromUnlinkedToLinked();
    bool isStereo() const;
    static bool isUnit (const AutomatableParamListener* source);
    static bool isHost (const AutomatableParamListener* source);

    juce::KvParamsManager& hub;
    const int firstIndex;
    const int secondIndex;
    std::atomic<bool> linked { true };

private:
    enum Operation
    {
        setValue = 1,
        beginGesture = 2,
        endGesture = 3
    };

    bool isOfPair (int index) const noexcept { return index == firstIndex || index == secondIndex; }
    int twinOf (int index) const noexcept { return index == firstIndex ? secondIndex : firstIndex; }
    void post (Operation op, int target, float value);
    void deliverValue (const juce::String& message, int target, float value);
    void deliverBegin (int target);
    void deliverEnd (int target);

    // A value message still on its way: the count of system writes and the "SNAPSHOT" value when
    // it was posted. A system write of the pair after the posting makes it stale; a change of
    // snapshot means it belongs to the snapshot it was posted in, not to the live values.
    struct PostedValue
    {
        juce::String message;
        juce::uint32 systemWrites;
        float snapshot;
    };
    std::deque<PostedValue> postedValues;
    juce::uint32 systemWrites = 0;
    // A gesture begin repeated on the twin, by the index it came from, so the matching end follows
    // even when the link is cut in between, and an end without a repeated begin is not repeated.
    bool beginForwarded[2] = { false, false };
    // For each index of the pair, whether each repeated begin delivered to it and not yet ended
    // opened a gesture. One that found a gesture already open (the user holding that twin too)
    // opens none, so that gesture's own end stays the outermost one and is heard and repeated.
    std::vector<bool> deliveredBegins[2];
};

// The linker of the "ENGAGE" pair, which "LINKED ENGAGE" links whatever the channel mode.
class EngageParameterLinker : public StereoParameterLinker, public juce::KvParamsManager::NonAutomatableParamListener
{
public:
    EngageParameterLinker (juce::KvParamsManager& hub, int firstIndex, int secondIndex);
    ~EngageParameterLinker() override;

    void paramValueChanged (AutomatableParamListener* source, int index, float value) override;
    void nonAutomatableParamValueChanged (int index, juce::var value) override;
};
