/*
 * Loads the shared skin images from the res folder and releases them again, on one set that is
 * built empty at its first use and filled by Load.
 */
#include "common/SkinResources.h"

#include "common/Utilities.h"

namespace {
std::unique_ptr<gdip::Image> LoadImageOrNull(const WString& path)
{
    auto img = gdip::Image::FromFile(path);
    // A bad file shows in the returned object's status, so it is tested before the image is handed
    // out.
    if (img->GetLastStatus() != gdip::Ok || img->IsNull()) return nullptr;
    return img;
}
}   // namespace

int SkinResources::Load()
{
    const WString res = GetExeFolder() + u"/res/";
    boxFrame_ = LoadImageOrNull(res + u"WordsFrame.jpg");
    presetRowFace_.LoadFromFile(res + u"FontSet.bmp");
    presetRowBackground_ = LoadImageOrNull(res + u"FontSetBk.bmp");
    paletteBackground_.LoadFromFile(res + u"LineColorBk.bmp");
    return 0;
}

int SkinResources::Free()
{
    boxFrame_.reset();
    presetRowBackground_.reset();
    presetRowFace_.Delete();
    paletteBackground_.Delete();
    return 0;
}

SkinResources& TheSkinResources()
{
    static SkinResources skins;
    return skins;
}
