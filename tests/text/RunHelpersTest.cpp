// Freeing runs and cells. Leaks and double frees show under the sanitizer build.
#include <gtest/gtest.h>

#include "text/RunHelpers.h"

namespace {

WordsRun* RunOf(int cells)
{
    auto* run = new WordsRun;
    for (int i = 0; i < cells; ++i) {
        auto* cell = new WordCell;
        cell->code = 'a' + i;
        run->cells.push_back(cell);
    }
    return run;
}

TEST(RunHelpers, DeleteRunCellsClampsAndFreesAnEmptiedRun)
{
    WordsRun* run = RunOf(3);
    EXPECT_EQ(DeleteRunCells(run, -5, 1), 0);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->CellCount(), 1);
    EXPECT_EQ(run->cells[0]->code, 'c');

    EXPECT_EQ(DeleteRunCells(run, 0, 99), 0);
    EXPECT_EQ(run, nullptr);   // the run went with its last cell

    WordsRun* none = nullptr;
    EXPECT_EQ(DeleteRunCells(none, 0, 0), -1);

    WordsRun* kept = RunOf(2);
    EXPECT_EQ(DeleteRunCells(kept, 1, 0), 0);   // an empty range frees nothing
    EXPECT_EQ(kept->CellCount(), 2);
    std::vector<WordsRun*> list{kept};
    FreeRunList(list);
}

TEST(RunHelpers, FreeRunLeavesTheCellsAndFreeRunListFreesEverything)
{
    WordsRun* owner = RunOf(2);
    WordsRun* piece = new WordsRun;
    piece->cells = owner->cells;   // a piece that borrows its cells
    FreeRun(piece);
    EXPECT_EQ(piece, nullptr);
    EXPECT_EQ(owner->cells[1]->code, 'b');

    const std::vector<WordCell*> cells = owner->cells;
    ReleaseRunVectors(*owner);   // frees only the list: the cells are freed by their owner
    EXPECT_TRUE(owner->cells.empty());
    EXPECT_EQ(owner->cells.capacity(), 0u);
    for (WordCell* cell : cells) delete cell;

    std::vector<WordsRun*> runs{RunOf(0), RunOf(4), owner};
    EXPECT_EQ(FreeRunList(runs), 0);
    EXPECT_TRUE(runs.empty());

    int* p = new int(5);
    EXPECT_EQ(DeletePointer(p), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(DeletePointer(p), -1);
}

}   // namespace
