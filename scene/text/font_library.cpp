/*
 * Keeps one shared FreeType library in a function-local static, started by Get and dropped by
 * Release; FT_Done_FreeType runs when the last share goes.
 */
#include "scene/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

std::shared_ptr<zR_FontLibrary>& ProcessShare()
{
    static std::shared_ptr<zR_FontLibrary> pShare;
    return pShare;
}

} // namespace

zR_FontLibrary::~zR_FontLibrary()
{
    FT_Done_FreeType(m_pLibrary);
}

std::shared_ptr<zR_FontLibrary> zR_FontLibrary::Get()
{
    std::shared_ptr<zR_FontLibrary>& pShare = ProcessShare();
    if (!pShare) {
        FT_Library pLibrary = nullptr;
        // A failed start stores nothing, so the next Get tries again.
        if (FT_Init_FreeType(&pLibrary) != 0)
            return nullptr;
        pShare.reset(new zR_FontLibrary(pLibrary));
    }
    return pShare;
}

void zR_FontLibrary::Release()
{
    ProcessShare().reset();
}
