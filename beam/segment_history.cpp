#include "segment_history.hpp"

#include <utility>

namespace sorvik {

SegmentHistory::SegmentHistory(SegmentHistory&& other) noexcept
    : head_(std::move(other.head_)), size_(std::exchange(other.size_, 0)) {}

SegmentHistory& SegmentHistory::operator=(const SegmentHistory& other) {
    if (this != &other) {
        SegmentHistory copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SegmentHistory& SegmentHistory::operator=(SegmentHistory&& other) noexcept {
    if (this != &other) {
        release();
        head_ = std::move(other.head_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SegmentHistory::~SegmentHistory() {
    release();
}

void SegmentHistory::push_back(const SegmentEnd& end) {
    head_ = std::make_shared<Node>(Node{end, std::move(head_)});
    ++size_;
}

std::vector<SegmentEnd> SegmentHistory::to_vector() const {
    std::vector<SegmentEnd> ends(size_);
    std::size_t i = size_;
    for (const Node* node = head_.get(); node != nullptr; node = node->previous.get()) {
        ends[--i] = node->end;
    }
    return ends;
}

void SegmentHistory::release() noexcept {
    std::shared_ptr<Node> node = std::move(head_);
    size_ = 0;
    // A node held only here is detached from its predecessor before it is
    // freed, so freeing it frees nothing else; the first node that another
    // history shares ends the walk and stays alive for that history.
    while (node && node.use_count() == 1) {
        std::shared_ptr<Node> previous = std::move(node->previous);
        node = std::move(previous);
    }
}

}  // namespace sorvik
