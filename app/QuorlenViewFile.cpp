// Opening and saving the sheet file set.
#include "app/QuorlenView.h"

int CQuorlenView::SetDocumentPath(const WString& path)
{
    size_t cut = path.rfind(u'/');
    if (cut == WString::npos) return -1;
    SheetFolder = path.substr(0, cut + 1);
    SheetFileName = path.substr(cut + 1);
    return 0;
}

int CQuorlenView::LoadSheet(const WString&) { return -1; }
int CQuorlenView::OnFileSave() { return -1; }
int CQuorlenView::OnFileSaveAs() { return -1; }
