// The document of one sheet. It holds no data: everything lives in the sheet view and its layers.
#pragma once

#include "platform/Framework.h"

class CQuorlenDoc : public Document {
public:
    bool OnNewDocument() override { return true; }
    // Hands the path to the first view, which loads the sheet in its initial update.
    bool OnOpenDocument(const WString& path) override;
};
