// Deleting text from a horizontal box and changing the format of a selection. Until these are
// written the operations change nothing and report that nothing was done.
#include "text/Words.h"

int CWords::Backspace()
{
    SettlePending();
    return -1;
}

int CWords::DeleteForward()
{
    SettlePending();
    return -1;
}

int CWords::DeleteRange(int32_t, int32_t, int32_t, int32_t)
{
    SettlePending();
    return -1;
}

int CWords::ResetToEmpty(WordsFormat)
{
    SettlePending();
    return -1;
}

int CWords::ApplyFormatToSelection(WordsFormat)
{
    SettlePending();
    return -1;
}
