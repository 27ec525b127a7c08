// Opening and saving the sheet file set.
#include "app/QuorlenView.h"

#include "platform/Dialogs.h"

int CQuorlenView::SetDocumentPath(const WString& path)
{
    size_t cut = path.rfind(u'/');
    if (cut == WString::npos) return -1;
    SheetFolder = path.substr(0, cut + 1);
    SheetFileName = path.substr(cut + 1);
    return 0;
}

// Sheets are not read from files yet: an opened sheet shows empty.
int CQuorlenView::LoadSheet(const WString&) { return -1; }

// Sheets are not written to files yet; saving says so rather than pretending.
int CQuorlenView::OnFileSave()
{
    MessageBox(this, u"保存失败！", u"", MB_OK);
    return -1;
}

int CQuorlenView::OnFileSaveAs() { return OnFileSave(); }
