#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "segment_end.hpp"

namespace sorvik {

// The segment ends a path has recorded, as an immutable singly linked list
// whose newest end is at the head. Copying a history shares all its nodes, so
// a successor costs constant time however many segments its parent closed;
// appending to one copy makes a new head and leaves every other copy as it
// was, so the copies behave as independent values.
//
// Releasing a history frees, one node after the other, the nodes that no
// other history still shares, instead of letting each node's destructor
// release the next one recursively: a history of a whole document would
// otherwise exhaust the stack.
class SegmentHistory {
public:
    SegmentHistory() = default;
    SegmentHistory(const SegmentHistory&) = default;
    SegmentHistory(SegmentHistory&& other) noexcept;
    SegmentHistory& operator=(const SegmentHistory& other);
    SegmentHistory& operator=(SegmentHistory&& other) noexcept;
    ~SegmentHistory();

    void push_back(const SegmentEnd& end);
    bool empty() const noexcept { return size_ == 0; }
    std::size_t size() const noexcept { return size_; }
    // The newest end; the history must not be empty.
    const SegmentEnd& back() const noexcept { return head_->end; }
    // All ends, oldest first.
    std::vector<SegmentEnd> to_vector() const;

private:
    struct Node {
        SegmentEnd end;
        std::shared_ptr<Node> previous;
    };

    void release() noexcept;

    std::shared_ptr<Node> head_;
    std::size_t size_ = 0;
};

}  // namespace sorvik
