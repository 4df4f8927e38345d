#include "test/reference/segment_history.hpp"

#include <utility>

namespace sorvik {

using beam::SegmentEnd;

SegmentHistory::SegmentHistory(const SegmentHistory& other) noexcept : head_(other.head_) {
    if (head_ != nullptr) ++head_->references;
}

SegmentHistory::SegmentHistory(SegmentHistory&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}

SegmentHistory& SegmentHistory::operator=(const SegmentHistory& other) noexcept {
    if (other.head_ != nullptr) ++other.head_->references;  // first, in case both share the head
    release(std::exchange(head_, other.head_));
    return *this;
}

SegmentHistory& SegmentHistory::operator=(SegmentHistory&& other) noexcept {
    if (this != &other) {
        release(std::exchange(head_, std::exchange(other.head_, nullptr)));
    }
    return *this;
}

SegmentHistory::~SegmentHistory() { release(head_); }

void SegmentHistory::push_back(const SegmentEnd& end) {
    // The new node takes over this history's reference to the old head.
    head_ = new Node{end, head_, size() + 1, 1};
}

std::vector<SegmentEnd> SegmentHistory::to_vector() const {
    std::vector<SegmentEnd> ends(size());
    std::size_t i = ends.size();
    for (const Node* node = head_; node != nullptr; node = node->previous) {
        ends[--i] = node->end;
    }
    return ends;
}

void SegmentHistory::release(Node* node) noexcept {
    // Drops one reference to `node`; a node left without references is
    // freed and its reference to its predecessor dropped in turn. The first
    // node that another history still shares ends the walk.
    while (node != nullptr && --node->references == 0) {
        Node* const previous = node->previous;
        delete node;
        node = previous;
    }
}

}  // namespace sorvik
