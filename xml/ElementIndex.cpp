/*
 * Grows and empties a store of element records kept in segments. All allocation in Reserve comes
 * before the first change to a member, so a throw leaves the index as it was. Capacity may lag
 * behind the records allocated, and a later call then only raises it.
 */
#include "xml/ElementIndex.h"

#include <algorithm>

void CElementIndex::Reserve(uint32_t count)
{
    if (count <= capacity_) return;
    if (count <= physical_) {
        capacity_ = count;
        return;
    }
    // A first segment smaller than a whole one is replaced by a larger one (its records copied);
    // every further segment is whole.
    std::unique_ptr<ElementRecord[]> first;
    // From empty, a count of 70000 gives a first segment of 65536 plus one added: 131072 records
    // allocated, capacity 70000.
    uint32_t firstSize = physical_ < kSegmentSize ? 0 : kSegmentSize;
    if (physical_ < kSegmentSize) {
        firstSize = count < kSmallIndex ? count : kSegmentSize;
        first.reset(new ElementRecord[firstSize]);
        if (physical_) std::copy(segments_[0].get(), segments_[0].get() + physical_, first.get());
    }
    std::vector<std::unique_ptr<ElementRecord[]>> added;
    const uint32_t whole = physical_ < kSegmentSize ? 1 : uint32_t(segments_.size());
    for (uint64_t have = uint64_t(whole) * kSegmentSize; have < count; have += kSegmentSize)
        added.emplace_back(new ElementRecord[kSegmentSize]);
    segments_.reserve(whole + added.size());
    // Nothing below can throw.
    if (first) {
        if (segments_.empty()) segments_.push_back(std::move(first));
        else segments_[0] = std::move(first);
        physical_ = firstSize;
    }
    for (auto& seg : added) {
        segments_.push_back(std::move(seg));
        // 65536 whole segments would make 2^32, which does not fit, hence the clamp.
        physical_ = uint32_t(std::min<uint64_t>(uint64_t(segments_.size()) * kSegmentSize, 0xFFFFFFFFu));
    }
    capacity_ = count;
}

void CElementIndex::Clear()
{
    segments_.clear();
    capacity_ = 0;
    physical_ = 0;
}
