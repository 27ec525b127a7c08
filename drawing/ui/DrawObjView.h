// The shape settings pane: the shape palette and the line and fill styles.
#pragma once

#include "platform/Framework.h"

class CDrawObjView : public DockablePane {
public:
    int DestroyPages();
};
