/*
 * Frees runs and cells by explicit deletes, since a run's list holds plain pointers and destroying
 * it frees no cell.
 */
#include "text/RunHelpers.h"

#include <algorithm>

int DeleteRunCells(WordsRun*& run, int32_t first, int32_t last)
{
    if (!run) return -1;
    const int32_t count = run->CellCount();
    first = std::max(first, int32_t(0));
    last = std::min(last, count - 1);
    if (count > 0 && last >= first) {
        for (int32_t i = first; i <= last; ++i) delete run->cells[size_t(i)];
        run->cells.erase(run->cells.begin() + first, run->cells.begin() + last + 1);
    }
    if (run->cells.empty()) FreeRun(run);
    return 0;
}

void FreeRun(WordsRun*& run)
{
    delete run;
    run = nullptr;
}

void ReleaseRunVectors(WordsRun& run)
{
    // Swapping with a temporary gives up the storage, which clear() would keep.
    std::vector<WordCell*>().swap(run.cells);
}

int FreeRunList(std::vector<WordsRun*>& runs)
{
    // A run without cells gets the range 0 to -1 and is still freed.
    for (WordsRun*& run : runs) DeleteRunCells(run, 0, run ? run->CellCount() - 1 : -1);
    runs.clear();
    return 0;
}
