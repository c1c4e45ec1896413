#pragma once

#include <algorithm>
#include <vector>

namespace juce
{
// An ordered list of listeners that can be walked while the callbacks add or remove listeners:
// a listener added during a walk is called in the same walk, a removed one is never called again,
// and removing one never makes the walk skip another.
template <typename ListenerType> class KvListenerList
{
public:
    // Appends unless already present; returns false when it was there.
    bool add (ListenerType* listener)
    {
        if (listener == nullptr || contains (listener))
            return false;
        listeners.push_back (listener);
        return true;
    }

    void remove (ListenerType* listener)
    {
        for (size_t i = listeners.size(); i-- > 0;)
        {
            if (listeners[i] != listener)
                continue;

            listeners.erase (listeners.begin() + static_cast<std::ptrdiff_t> (i));
            // Signed: a walk whose current listener already left stands at -1, before every entry.
            for (auto* walk : walks)
                if (walk->position >= static_cast<long> (i))
                    --walk->position;
        }
    }

    bool contains (ListenerType* listener) const { return std::find (listeners.begin(), listeners.end(), listener) != listeners.end(); }

    size_t size() const noexcept { return listeners.size(); }
    ListenerType* operator[] (size_t i) const noexcept { return listeners[i]; }

    template <typename Callback> void call (Callback&& callback) { callExcluding (nullptr, callback); }

    template <typename Callback> void callExcluding (const void* excluded, Callback&& callback)
    {
        Walk walk (*this);
        for (walk.position = 0; static_cast<size_t> (walk.position) < listeners.size(); ++walk.position)
        {
            auto* l = listeners[static_cast<size_t> (walk.position)];
            if (static_cast<const void*> (l) != excluded)
                callback (*l);
        }
    }

private:
    struct Walk
    {
        explicit Walk (KvListenerList& l)
            : list (l)
        {
            list.walks.push_back (this);
        }
        ~Walk() { list.walks.erase (std::find (list.walks.begin(), list.walks.end(), this)); }
        Walk (const Walk&) = delete;
        Walk& operator= (const Walk&) = delete;

        KvListenerList& list;
        long position = 0;
    };

    std::vector<ListenerType*> listeners;
    std::vector<Walk*> walks;
};
} // namespace juce
