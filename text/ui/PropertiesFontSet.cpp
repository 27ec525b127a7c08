#include "text/ui/PropertiesFontSet.h"

int CPropertiesFontSet::ApplyCurrentFormat(const WordsFormat& format)
{
    defaultFormat_ = format;
    hasDefault_ = true;
    return 0;
}

int CPropertiesFontSet::SelectByFontId(int32_t) { return -1; }

bool CPropertiesFontSet::CurrentPresetFormat(WordsFormat&) const { return false; }

int CPropertiesFontSet::ReleasePalette() { return 0; }
