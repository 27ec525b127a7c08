#include "xml/ElementIndex.h"

#include <algorithm>

void CElementIndex::Reserve(uint32_t count)
{
    if (count <= capacity_) return;
    const uint32_t fullSegments = capacity_ / kSegmentSize;
    const uint32_t lastUsed = capacity_ % kSegmentSize;
    const uint32_t segmentsNeeded = (count + kSegmentSize - 1) / kSegmentSize;
    std::vector<std::unique_ptr<ElementRecord[]>> added;
    // The partly used last segment is reallocated; every later one is new.
    std::unique_ptr<ElementRecord[]> grownLast;
    if (lastUsed) {
        uint32_t size = std::min(count - fullSegments * kSegmentSize, kSegmentSize);
        grownLast = std::unique_ptr<ElementRecord[]>(new ElementRecord[size]);
        std::copy(segments_[fullSegments].get(), segments_[fullSegments].get() + lastUsed,
                  grownLast.get());
    }
    const uint32_t firstNew = fullSegments + (lastUsed ? 1 : 0);
    for (uint32_t s = firstNew; s < segmentsNeeded; ++s) {
        uint32_t size = std::min(count - s * kSegmentSize, kSegmentSize);
        added.push_back(std::unique_ptr<ElementRecord[]>(new ElementRecord[size]));
    }
    segments_.reserve(segmentsNeeded);
    // Nothing below can throw.
    if (lastUsed) segments_[fullSegments] = std::move(grownLast);
    for (auto& seg : added) segments_.push_back(std::move(seg));
    capacity_ = count;
}

void CElementIndex::Clear()
{
    segments_.clear();
    capacity_ = 0;
}
