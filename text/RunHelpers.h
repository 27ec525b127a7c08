// Freeing format runs and their cells. Runs and cells are plain heap objects linked by pointers
// (a run's list points to its cells; a box or a caller's list points to runs), so that a cell
// keeps its address while its run's list changes and a clipboard piece can borrow the cells of
// the run it was cut from.
#pragma once

#include <cstdint>
#include <vector>

#include "common/TextRecords.h"

// Frees a non-null object and nulls the pointer: 0, or -1 for null.
template <typename T>
int DeletePointer(T*& pointer)
{
    if (!pointer) return -1;
    delete pointer;
    pointer = nullptr;
    return 0;
}

// Frees the cells first..last of a run (first clamped to 0, last to the last cell) and removes
// them from its list. A run left without cells is freed as well and the pointer nulled, so the
// caller can see that it is gone. 0, or -1 for a null run.
int DeleteRunCells(WordsRun*& run, int32_t first, int32_t last);

// Frees a run and its cell list, not the cells it points to (they belong to someone else, or
// have been moved on); nulls the pointer.
void FreeRun(WordsRun*& run);

// Frees the storage of a run's cell list and leaves it empty (for runs held by value); the cells
// are not freed.
void ReleaseRunVectors(WordsRun& run);

// Frees every run of the list with all its cells and empties the list. Always 0.
int FreeRunList(std::vector<WordsRun*>& runs);
