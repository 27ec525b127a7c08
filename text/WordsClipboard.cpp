// Copying a box's selection to the clipboard and pasting the clipboard into a box.
#include <algorithm>

#include "common/Utilities.h"
#include "platform/Clipboard.h"
#include "text/RunHelpers.h"
#include "text/TextFile.h"
#include "text/WordsBase.h"

int CWordsBase::CopySelection()
{
    if (selCellIndex_ == -1 || selRunIndex_ == -1) return -1;
    std::string stream;
    WString text;
    if (selCount_ >= 0) WriteRunStream(stream, text, curRunIndex_, curCellIndex_, selRunIndex_, selCellIndex_);
    else WriteRunStream(stream, text, selRunIndex_, selCellIndex_, curRunIndex_, curCellIndex_);
    // The stream always holds its run count; without a cell there is nothing to put anywhere.
    if (text.empty()) return 0;
    const std::string ansi = WideToAnsi(text);
    // What did not reach the clipboard counts as not copied (a cut then deletes nothing).
    return PutClipboardForms(stream, text, ansi) ? 0 : -1;
}

int CWordsBase::WriteRunStream(std::string& stream, WString& text, int32_t firstRun, int32_t firstCell,
                               int32_t lastRun, int32_t lastCell)
{
    // The pieces: the covered part of each run, each with its source run's whole record.
    struct Piece {
        const WordsRun* run;
        int32_t first, last;
    };
    std::vector<Piece> pieces;
    const int32_t runCount = int32_t(runs_.size());
    firstRun = std::max(firstRun, int32_t(0));
    lastRun = std::min(lastRun, runCount - 1);
    for (int32_t r = firstRun; r <= lastRun; ++r) {
        const WordsRun* run = runs_[size_t(r)];
        const int32_t from = r == firstRun ? std::max(firstCell, int32_t(0)) : 0;
        const int32_t to = r == lastRun ? std::min(lastCell, run->CellCount() - 1) : run->CellCount() - 1;
        pieces.push_back(Piece{run, from, std::max(to, from - 1)});
    }
    const uint32_t count = uint32_t(pieces.size()) ^ kRunCountMask;
    stream.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (const Piece& piece : pieces) {
        WordsRunRecord record = piece.run->rec;
        record.cellCount = piece.last - piece.first + 1;
        AppendMasked(stream, &record, sizeof record, kRunRecordMask);
        for (int32_t c = piece.first; c <= piece.last; ++c) {
            const WordCell* cell = piece.run->cells[size_t(c)];
            if (cell->IsBreak()) text += u"\r\n";
            else text.push_back(char16_t(cell->code));
            AppendMasked(stream, cell, sizeof *cell, kCellRecordMask);
        }
    }
    return 0;
}

int CWordsBase::ReadRunStream(const std::string& stream, std::vector<WordsRun*>& runs)
{
    OwnedRuns read;
    if (ParseRunStream(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), read) != 0) return -1;
    runs.insert(runs.end(), read.runs.begin(), read.runs.end());
    read.runs.clear();
    return 0;
}

int CWordsBase::Paste()
{
    ClipboardForms forms;
    if (!GetClipboardForms(forms)) return -1;
    if (forms.hasRuns) {
        // The private form wins; the text forms are not tried even when it held no run.
        std::vector<WordsRun*> runs;
        int result = -1;
        if (ReadRunStream(forms.runs, runs) == 0 && !runs.empty()) {
            if (caretState_ != kCaretEmpty) {
                SplitRunAtCaret();
                result = InsertRuns(runs);
            } else {
                result = SetRuns(runs);
            }
        }
        FreeRunList(runs);
        return result == -1 ? -1 : 0;
    }
    WString text;
    if (forms.hasUnicode) text = forms.unicode;
    else if (forms.hasAnsi) text = AnsiToWide(forms.ansi);
    else return -1;
    text = text.substr(0, text.find(u'\0'));
    if (text.empty()) return -1;
    const int result = caretState_ != kCaretEmpty ? InsertString(text) : SetString(text);
    return result == -1 ? -1 : 0;
}
