#pragma once

// The segment-end histories of the paths a search keeps, as lists linked by
// index in one growing array: appending is one push, sharing a history is
// copying an index, and the nodes no kept path reaches any more are dropped
// by an occasional compaction that costs time in proportion to the array.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "beam/segment_end.hpp"

namespace sorvik::beam {

class SegmentArena {
public:
    using Index = std::uint32_t;
    static constexpr Index EMPTY = UINT32_MAX;  // the history without ends

    // The history `previous` with `end` appended.
    Index push(const SegmentEnd& end, Index previous) {
        if (nodes_.size() >= EMPTY) throw std::length_error("Too many segment ends");
        nodes_.push_back(Node{end, previous});
        return static_cast<Index>(nodes_.size() - 1);
    }

    // All ends of the history `head`, oldest first.
    std::vector<SegmentEnd> to_vector(Index head) const {
        std::size_t length = 0;
        for (Index i = head; i != EMPTY; i = nodes_[i].previous) ++length;
        std::vector<SegmentEnd> ends(length);
        for (Index i = head; i != EMPTY; i = nodes_[i].previous) ends[--length] = nodes_[i].end;
        return ends;
    }

    std::size_t size() const noexcept { return nodes_.size(); }

    // Keeps only the nodes reachable from the histories that `visit_roots`
    // hands, one by one, as Index& to a callback, and renumbers those
    // histories. Called twice: once to mark, once to renumber.
    template <typename VisitRoots>
    void compact(VisitRoots visit_roots) {
        std::vector<Index>& renumbered = scratch_;
        renumbered.assign(nodes_.size(), EMPTY);
        constexpr Index MARKED = 0;
        visit_roots([&](Index& head) {
            for (Index i = head; i != EMPTY && renumbered[i] == EMPTY; i = nodes_[i].previous) renumbered[i] = MARKED;
        });
        // Every node was pushed after its predecessor, so a predecessor is
        // renumbered before the nodes that refer to it.
        Index kept = 0;
        for (Index i = 0; i < nodes_.size(); ++i) {
            if (renumbered[i] == EMPTY) continue;
            const Index previous = nodes_[i].previous;
            nodes_[kept] = Node{nodes_[i].end, previous == EMPTY ? EMPTY : renumbered[previous]};
            renumbered[i] = kept++;
        }
        nodes_.resize(kept);
        visit_roots([&](Index& head) {
            if (head != EMPTY) head = renumbered[head];
        });
    }

private:
    struct Node {
        SegmentEnd end;
        Index previous;
    };

    std::vector<Node> nodes_;
    std::vector<Index> scratch_;
};

}  // namespace sorvik::beam
