#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "beam/segment_end.hpp"

namespace sorvik {

using beam::SegmentEnd;

// For the tests' model of the search (path.hpp); the search keeps its
// histories in beam/segment_arena.hpp. The segment ends a path has recorded,
// as an immutable singly linked list whose newest end is at the head.
// Copying a history shares all its nodes, so
// a successor costs constant time however many segments its parent closed;
// appending to one copy makes a new head and leaves every other copy as it
// was, so the copies behave as independent values.
//
// The nodes are reference counted by hand rather than through
// std::shared_ptr: a search copies and drops histories for every path it
// considers, all on one thread, and the atomic counts of shared_ptr were a
// large part of its time. Releasing a history frees, one after the other,
// the nodes that no other history still shares, instead of letting each node
// release the next one recursively: a history of a whole document would
// otherwise exhaust the stack.
class SegmentHistory {
public:
    SegmentHistory() = default;
    SegmentHistory(const SegmentHistory& other) noexcept;
    SegmentHistory(SegmentHistory&& other) noexcept;
    SegmentHistory& operator=(const SegmentHistory& other) noexcept;
    SegmentHistory& operator=(SegmentHistory&& other) noexcept;
    ~SegmentHistory();

    void push_back(const SegmentEnd& end);
    bool empty() const noexcept { return head_ == nullptr; }
    std::size_t size() const noexcept { return head_ == nullptr ? 0 : head_->length; }
    // The newest end; the history must not be empty.
    const SegmentEnd& back() const noexcept { return head_->end; }
    // All ends, oldest first.
    std::vector<SegmentEnd> to_vector() const;

private:
    struct Node {
        SegmentEnd end;
        Node* previous;      // owns one reference, or null
        std::size_t length;  // ends from here to the oldest
        std::uint32_t references;
    };

    static void release(Node* node) noexcept;

    Node* head_ = nullptr;  // owns one reference, or null
};

}  // namespace sorvik
