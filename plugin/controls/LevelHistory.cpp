/*
 * Implements the shared ring: push writes a row at writeIndex and wraps, copyOldestFirst rotates
 * the ring so the next slot to be written comes first, and fill resets every slot. Every read or
 * write of samples here happens under the spin lock.
 */
#include "plugin/controls/LevelHistory.h"

#include <algorithm>

// At least one slot, so writeIndex 0 is always in range.
LevelHistory::LevelHistory (float initialRow, int numSlots)
    : samples (static_cast<size_t> (std::max (1, numSlots)), initialRow),
      size (static_cast<int> (samples.size()))
{
}

LevelHistory::LevelHistory (const LevelHistory& other)
{
    other.takeLock();
    samples = other.samples;
    writeIndex = other.writeIndex.load();
    size = other.size.load();
    other.releaseLock();
}

LevelHistory& LevelHistory::operator= (const LevelHistory& other)
{
    if (this == &other)
        return *this;

    // The source is copied under its own lock, which is released before this lock is taken, so the
    // two locks are never held together.
    other.takeLock();
    auto copied = other.samples;
    const auto index = other.writeIndex.load();
    other.releaseLock();

    takeLock();
    samples = std::move (copied);
    writeIndex = index;
    size = static_cast<int> (samples.size());
    releaseLock();
    return *this;
}

LevelHistory::~LevelHistory() = default;

void LevelHistory::takeLock() const
{
    // Spins until it swaps 0 for 1; expected is reset on each try because a failed exchange
    // overwrites it.
    for (auto expected = 0; ! lock.compare_exchange_weak (expected, 1, std::memory_order_acquire); expected = 0)
    {
    }
}

void LevelHistory::releaseLock() const
{
    lock.store (0, std::memory_order_release);
}

void LevelHistory::push (float row)
{
    takeLock();
    samples[static_cast<size_t> (writeIndex.load())] = row;

    // Wraps to slot 0 after the last: with 201 slots, a write at 200 moves the index to 0.
    if (writeIndex.fetch_add (1) + 1 >= size.load())
        writeIndex = 0;

    releaseLock();
}

void LevelHistory::fill (float row)
{
    takeLock();
    std::fill (samples.begin(), samples.end(), row);
    writeIndex = 0;
    releaseLock();
}

std::vector<float> LevelHistory::copyOldestFirst() const
{
    // Allocated before locking, so the lock covers only the copy.
    std::vector<float> rows (samples.size());
    takeLock();
    std::rotate_copy (samples.begin(), samples.begin() + writeIndex.load(), samples.end(), rows.begin());
    releaseLock();
    return rows;
}
