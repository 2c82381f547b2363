// The font resource: up to four FreeType faces of one typeface (regular,
// bold, italic, bold italic) from scrambled ".zrfnt" files, and the one
// operation that turns a marked-up UTF-8 text into a new texture.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/resource.h"
#include "scene/text/text_blend.h"
#include "scene/text/text_style.h"
#include "scene/textures/generated_texture.h"
#include "scene/textures/image_decode.h"

class zR_FontLibrary;
class zR_ResHub;
struct FT_FaceRec_;

class zR_Font : public zR_Resource {
public:
    zR_Font();
    ~zR_Font() override;

    // path + "", "_b", "_i", "_bi" + ".zrfnt", each when it exists. False,
    // with an error line, when none gives a face.
    bool Load(const std::string& path) override;

    // A new texture of the text wrapped at nMaxWidth (none below 1); empty
    // when the font has no face for the style's fonttype. pLines gets the
    // line count.
    zR_GeneratedTexturePtr CreateTextTexture(const std::string& sText, int nMaxWidth, const zR_TextStyle& style,
                                             int* pLines = nullptr);
    // The pixels that CreateTextTexture hands to the texture; null without the face.
    std::unique_ptr<zR_PixelBlock> RenderTextPixels(const std::string& sText, int nMaxWidth,
                                                    const zR_TextStyle& style, int* pLines = nullptr);

    // Sizes come from data; holding them to 1 .. kMaxFontSize pixels keeps the
    // layout arithmetic and the texture size within range.
    static constexpr int kMaxFontSize = 1024;
    static int ClampFontSize(int nSize) { return nSize < 1 ? 1 : (nSize > kMaxFontSize ? kMaxFontSize : nSize); }

    bool HasFace(int nStyle) const { return m_mFaces.count(nStyle) != 0; }
    // Null without that face.
    FT_FaceRec_* GetFace(int nStyle) const;

    static void RegisterKind(zR_ResHub& hub);

private:
    struct FaceEntry {
        FT_FaceRec_* pFace = nullptr;
        // The unscrambled file; FreeType reads it for as long as the face lives.
        std::vector<std::uint8_t> vBlock;
    };

    // LoadFace's answers besides FreeType's (positive) error for a file it refused.
    static constexpr int kFaceLoadedOrMissing = 0;
    static constexpr int kEmptyFaceFile = -1;
    int LoadFace(int nStyle, const std::string& sFileName);
    // The picture of a "sym" tag: the file named by the font, the tag and the size.
    std::shared_ptr<zR_ImageHelper::SImageFile> LoadPicture(const std::string& sTag, int nFontSize) const;

    std::map<int, FaceEntry> m_mFaces;
    std::shared_ptr<zR_FontLibrary> m_pLibrary;

    friend class zR_FontFaces;
};

using zR_FontPtr = std::shared_ptr<zR_Font>;
