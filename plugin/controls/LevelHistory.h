#pragma once

#include <atomic>
#include <vector>

// A ring of pixel rows shared between the writer that pushes a row per meter value and the graph that
// paints the ring oldest first. Each history guards its own samples with a short spin lock, held only
// for a store or a copy. A history owns its samples: copies are independent rings.
class LevelHistory
{
public:
    static constexpr int defaultSize = 201;

    explicit LevelHistory (float initialRow, int numSlots = defaultSize);
    LevelHistory (const LevelHistory& other);
    LevelHistory& operator= (const LevelHistory& other);
    ~LevelHistory();

    void push (float row);
    // Every slot holds the row and the next push writes the first, as after construction.
    void fill (float row);

    // The rows oldest first (the slot the next push writes comes first).
    std::vector<float> copyOldestFirst() const;

    std::vector<float> samples;
    std::atomic<int> writeIndex { 0 };
    mutable std::atomic<int> lock { 0 };
    std::atomic<int> size { 0 };

private:
    void takeLock() const;
    void releaseLock() const;
};
