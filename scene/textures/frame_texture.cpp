/*
 * Loads an atlas description and answers drawing and hit-test queries for its numbered frames.
 * Load fills the frame list and the alias map, taking each page from the resource hub; every later
 * query goes through SelectFrame, which turns a frame number into an entry or null. Hit tests
 * first check the frame's rectangle, then move the point into page pixels and ask the page whether
 * it is transparent there.
 */
#include "scene/textures/frame_texture.h"

#include <tinyxml2.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/log.h"
#include "core/res_hub.h"
#include "core/formats/leading_int.h"
#include "core/formats/xml_file.h"

namespace {

float ReadNumber(const tinyxml2::XMLElement& element, const char* szName)
{
    return static_cast<float>(ReadLeadingInt(element.Attribute(szName)));
}

// A missing attribute reads as null and texture="" as an empty string; both count as absent.
bool IsPresent(const char* szValue)
{
    return szValue && *szValue;
}

} // namespace

zR_FrameTexture::~zR_FrameTexture() = default;

void zR_FrameTexture::RegisterKind(zR_ResHub& hub)
{
    hub.RegisterKind(
        ZR_RES_FRAME_TEXTURE, [] { return new zR_FrameTexture(); },
        [](const zR_Resource& resource) { return dynamic_cast<const zR_FrameTexture*>(&resource) != nullptr; });
}

bool zR_FrameTexture::Load(const std::string& path)
{
    m_sName = path;
    // Emptied before the file is opened, so after a failed load SelectFrame returns null for any
    // number.
    m_vFrames.clear();
    m_mAliases.clear();

    tinyxml2::XMLDocument document;
    if (!LoadXmlFile(path + ".xml", document))
        return false;
    const tinyxml2::XMLElement* pRoot = document.FirstChildElement("frametexture");
    if (!pRoot)
        return false;

    const std::size_t nSlash = path.rfind('/');
    // The slash stays on: "ui/atlas" gives "ui/", and its page "p1" is requested as "ui/p1".
    const std::string sFolder = nSlash == std::string::npos ? std::string() : path.substr(0, nSlash + 1);
    zR_ResHub* pHub = zR_ResHub::GetInstance();

    for (const tinyxml2::XMLElement* pElement = pRoot->FirstChildElement("frame"); pElement;
         pElement = pElement->NextSiblingElement("frame")) {
        Frame frame;
        const char* szPage = pElement->Attribute("texture");
        if (IsPresent(szPage)) {
            frame.m_fLeft = ReadNumber(*pElement, "left");
            frame.m_fTop = ReadNumber(*pElement, "top");
            frame.m_fWidth = ReadNumber(*pElement, "widht");
            frame.m_fHeight = ReadNumber(*pElement, "height");
            frame.m_fX = ReadNumber(*pElement, "x");
            frame.m_fY = ReadNumber(*pElement, "y");
            if (pHub)
                frame.m_pPage = std::dynamic_pointer_cast<zR_Texture>(pHub->GetImageTexture(sFolder + szPage));
        }
        const char* szAlias = pElement->Attribute("alias");
        // Must run before the push_back, while size() is still this frame's index: with two frames
        // stored, alias="7" maps 7 to 2. A repeated alias goes to the later frame.
        if (IsPresent(szAlias))
            m_mAliases[ReadLeadingInt(szAlias)] = static_cast<int>(m_vFrames.size());
        // A frame without a page is stored too, so indices keep matching the order of the
        // elements.
        m_vFrames.push_back(std::move(frame));
    }
    return true;
}

const zR_FrameTexture::Frame* zR_FrameTexture::SelectFrame(int nFrame) const
{
    const auto it = m_mAliases.find(nFrame);
    // An alias wins over an index: if frame 0 has alias 1, number 1 selects frame 0.
    const int nIndex = it == m_mAliases.end() ? nFrame : it->second;
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_vFrames.size())
        return nullptr;
    return &m_vFrames[static_cast<std::size_t>(nIndex)];
}

zR_Rect zR_FrameTexture::GetFrameRect(int nFrame) const
{
    const Frame* pFrame = SelectFrame(nFrame);
    if (!pFrame)
        return zR_Rect();
    return zR_Rect(-pFrame->m_fX, -pFrame->m_fY, pFrame->m_fWidth, pFrame->m_fHeight);
}

zR_Rect zR_FrameTexture::GetUVRect(int nFrame) const
{
    const Frame* pFrame = SelectFrame(nFrame);
    if (!pFrame || !pFrame->m_pPage)
        return zR_Rect();
    const float fTexWidth = pFrame->m_pPage->GetTexWidth();
    const float fTexHeight = pFrame->m_pPage->GetTexHeight();
    // The last two values are sizes, not far edges: left 64 and width 32 on a page 256 wide give
    // 0.25 and 0.125.
    return zR_Rect(pFrame->m_fLeft / fTexWidth, pFrame->m_fTop / fTexHeight, pFrame->m_fWidth / fTexWidth,
                   pFrame->m_fHeight / fTexHeight);
}

bool zR_FrameTexture::HitTest(float fX, float fY, const zR_DrawState& drawState) const
{
    const Frame* pFrame = SelectFrame(drawState.m_nFrame);
    if (!pFrame || !pFrame->m_pPage)
        return false;
    const zR_Rect rect = GetFrameRect(drawState.m_nFrame);
    const zR_Matrix4 matrix = drawState.GetOffsetWorld();
    if (!rect.ContainsPoint(fX, fY, &matrix))
        return false;
    // The point arrives in world space, while the page lookup needs it relative to the frame's
    // pivot.
    const zR_Vector3 local = matrix.Inverse().TransformPoint(zR_Vector3(fX, fY, 0.0f));
    return IsSolidInPage(*pFrame, local.x, local.y);
}

bool zR_FrameTexture::HitTestLocal(float fX, float fY, int nFrame) const
{
    const Frame* pFrame = SelectFrame(nFrame);
    if (!pFrame || !pFrame->m_pPage)
        return false;
    return GetFrameRect(nFrame).ContainsPoint(fX, fY, nullptr) && IsSolidInPage(*pFrame, fX, fY);
}

bool zR_FrameTexture::IsSolidInPage(const Frame& frame, float fX, float fY)
{
    // Adding the pivot undoes the shift in GetFrameRect: with left 64 and x 10, the local left
    // edge -10 lands on page column 64.
    const float fPx = frame.m_fLeft + fX + frame.m_fX;
    const float fPy = frame.m_fTop + fY + frame.m_fY;
    // A singular matrix inverts to zeros and can put the point anywhere; keep the cast defined.
    if (!(std::fabs(fPx) < 1e9f && std::fabs(fPy) < 1e9f))
        return false;
    // The page is dereferenced unchecked, so callers must have ruled out a null one.
    return !frame.m_pPage->IsTransparentAt(static_cast<int>(fPx), static_cast<int>(fPy));
}

zR_DevTexturePtr zR_FrameTexture::GetDeviceTexture(int nFrame) const
{
    const Frame* pFrame = SelectFrame(nFrame);
    if (!pFrame || !pFrame->m_pPage)
        return nullptr;
    return pFrame->m_pPage->GetDeviceTexture(0);
}

zR_TexturePtr zR_FrameTexture::GetFrameTexture(int nFrame) const
{
    const Frame* pFrame = SelectFrame(nFrame);
    return pFrame ? pFrame->m_pPage : nullptr;
}
