#include "drawing/ui/DrawObjView.h"

int CDrawObjView::DestroyPages() { return 0; }
