#include "app/QuorlenDoc.h"

#include "app/QuorlenView.h"
#include "common/Utilities.h"

bool CQuorlenDoc::OnOpenDocument(const WString& path)
{
    if (!Views().empty()) {
        if (auto* view = dynamic_cast<CQuorlenView*>(Views().front())) {
            if (view->SetDocumentPath(path) == 0) return true;
        }
    }
    // Without a sheet view, opening only checks the file is there.
    return PathExists(path) == 0;
}
