// The element index of a document: one record per element, numbered from 1 in the order the
// parser met them (record 0 is the document itself). Records live in segments of 65536, so a
// growing index never moves the records it already holds, except those of a small first
// segment. Only a small index gets a first segment of its own size; a larger one gets whole
// segments at once, whose untouched pages cost nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Flags of an element record.
constexpr uint32_t kElementFirstChild = 1u << 19;
constexpr uint32_t kElementUnended = 1u << 20;
constexpr uint32_t kElementIllFormedInside = 1u << 21;
constexpr uint32_t kDocumentIllFormed = 1u << 23;   // record 0 only

// Plain data: a parse writes every field of each record it takes, so new segments are not
// cleared first.
struct ElementRecord {
    uint32_t start;            // offset of the element's "<" (record 0: 0)
    uint32_t length;           // up to the end of the end tag, or of the start tag alone
    uint32_t startTagLength;
    uint32_t endTagLength;     // 0 when there is no end tag
    uint32_t level;            // depth; top-level elements are 0
    uint32_t flags;
    uint32_t parent;           // 0 = the document
    uint32_t firstChild;
    uint32_t nextSibling;      // 0 for the last child
    uint32_t prevSibling;      // the first child's previous is the last child
};

class CElementIndex {
public:
    static constexpr uint32_t kSegmentSize = 65536;

    ElementRecord& operator[](uint32_t n) { return segments_[n >> 16][n & 0xFFFF]; }
    const ElementRecord& operator[](uint32_t n) const { return segments_[n >> 16][n & 0xFFFF]; }

    uint32_t Capacity() const { return capacity_; }
    // Makes room for at least count records; may throw std::bad_alloc, leaving the index as it
    // was.
    void Reserve(uint32_t count);
    void Clear();

private:
    static constexpr uint32_t kSmallIndex = 4096;

    std::vector<std::unique_ptr<ElementRecord[]>> segments_;
    uint32_t capacity_ = 0;   // records asked for
    uint32_t physical_ = 0;   // records allocated
};
