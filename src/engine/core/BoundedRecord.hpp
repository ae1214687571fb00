// BoundedRecord: the newest `capacity` entries of a record that a reader drains now and then (the
// driver's views of the wire and of the platform services). Older entries are pushed out and
// counted. Safe from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <mutex>
#include <vector>

namespace ludo::engine {

template <class Entry> class BoundedRecord {
public:
    explicit BoundedRecord(std::size_t capacity) : capacity_(capacity) {}

    /// Keeps `e`, pushing out the oldest entry when full.
    void push(Entry e) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(e));
        while (entries_.size() > capacity_) {
            entries_.pop_front();
            ++dropped_;
        }
    }
    /// Entries since the last drain, oldest first, and forgets them (and the count of lost ones).
    std::vector<Entry> drain() {
        std::lock_guard lock(mutex_);
        std::vector<Entry> out(std::make_move_iterator(entries_.begin()),
                               std::make_move_iterator(entries_.end()));
        entries_.clear();
        dropped_ = 0;
        return out;
    }
    /// Forgets everything.
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
        dropped_ = 0;
    }
    /// How many entries the capacity pushed out since the last drain.
    std::size_t dropped() const {
        std::lock_guard lock(mutex_);
        return dropped_;
    }

private:
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::size_t capacity_;
    std::size_t dropped_ = 0;
};

} // namespace ludo::engine
