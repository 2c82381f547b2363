/*
 * Keeps the game's cursors in load order and draws the selected one at the last position given.
 * Load decides for each name between an animation, a picture and an empty entry; Select picks by
 * index. Update and Draw then work on that entry alone, and both rest in system-cursor mode.
 * Nothing is drawn until an entry is selected and a position is set.
 */
#include "scene/cursor/cursor.h"

#include "core/files/file_manager.h"
#include "core/maths/draw_state.h"
#include "scene/objects/sprite.h"
#include "scene/render/render.h"

namespace {

zR_Cursor* s_pInstance = nullptr;

zR_Cursor::AnimationMaker& AnimationMakerSlot()
{
    // Made on first use, so a maker can be installed even while other static objects are still
    // being set up.
    static zR_Cursor::AnimationMaker maker;
    return maker;
}

// Whether the file manager finds the file, without logging a miss.
bool HasFile(zR_FileManager& files, const std::string& sPath)
{
    // The former setting is put back afterwards, so a caller that was already quiet stays so.
    const bool bQuiet = files.IsQuiet();
    files.SetQuiet(true);
    const bool bFound = files.FindFile(sPath) == 0;
    files.SetQuiet(bQuiet);
    return bFound;
}

} // namespace

void zR_Cursor::SetAnimationMaker(AnimationMaker maker)
{
    AnimationMakerSlot() = std::move(maker);
}

zR_Cursor* zR_Cursor::GetInstance()
{
    return s_pInstance;
}

zR_Cursor::zR_Cursor()
{
    // The first cursor alive holds the place; a second one neither takes it over nor clears it
    // when destroyed.
    if (!s_pInstance)
        s_pInstance = this;
}

zR_Cursor::~zR_Cursor()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

bool zR_Cursor::IsAnimatedName(const std::string& sName)
{
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pFiles)
        return false;
    const std::vector<zR_DataProviderPtr>& vReaders = pFiles->GetReaders();
    for (auto it = vReaders.rbegin(); it != vReaders.rend(); ++it) {
        // An ".xml" in one of the readers is enough; the ".anm" file is looked for only after all
        // of them miss.
        if ((*it)->IsExist(sName + ".xml"))
            return true;
    }
    return HasFile(*pFiles, sName + ".anm");
}

void zR_Cursor::Load(const std::string& sName, int)
{
    Entry entry{false, nullptr};
    // The hook for animated cursors: without an animation maker they fall
    // through to the picture of the same name.
    const AnimationMaker& makeAnimation = AnimationMakerSlot();
    if (makeAnimation && IsAnimatedName(sName)) {
        entry.bAnimated = true;
        // A maker that gives null leaves an animated entry without an object: the picture is not
        // tried, and Update and Draw skip it.
        entry.pObject = makeAnimation(sName);
    } else if (zR_FileManager* pFiles = zR_FileManager::GetInstance(); pFiles && HasFile(*pFiles, sName + ".png")) {
        auto pSprite = std::make_unique<zR_Sprite>();
        pSprite->SetRes(sName);
        pSprite->LoadGraphicTree();
        entry.pObject = std::move(pSprite);
    }
    m_vEntries.push_back(std::move(entry));
}

void zR_Cursor::Select(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_vEntries.size()) || nIndex == m_nCurrent)
        return;
    m_nCurrent = nIndex;
}

void zR_Cursor::SetPosition(int nX, int nY)
{
    SetPosition(static_cast<float>(nX), static_cast<float>(nY));
}

void zR_Cursor::SetPosition(float fX, float fY)
{
    // A new position also brings the cursor back after SetOutside.
    m_bOutside = false;
    m_position = zR_Vector3(fX, fY, 0.0f);
}

zR_Object* zR_Cursor::GetObject(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_vEntries.size()))
        return nullptr;
    return m_vEntries[static_cast<size_t>(nIndex)].pObject.get();
}

bool zR_Cursor::IsAnimated(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_vEntries.size()) &&
           m_vEntries[static_cast<size_t>(nIndex)].bAnimated;
}

void zR_Cursor::Update(const zR_FrameTime& frameTime)
{
    if (!IsCurrentValid() || m_bSystem)
        return;
    const Entry& entry = m_vEntries[static_cast<size_t>(m_nCurrent)];
    if (entry.bAnimated && entry.pObject)
        entry.pObject->Update(frameTime);
}

void zR_Cursor::Draw(zR_Render& render)
{
    if (!IsCurrentValid() || m_bSystem || m_bOutside)
        return;
    zR_Object* pObject = m_vEntries[static_cast<size_t>(m_nCurrent)].pObject.get();
    if (!pObject)
        return;
    // The checks all come before this, so each BeginDraw meets its EndDraw.
    render.BeginDraw();
    zR_DrawState state;
    state.m_matWorld.Translate(m_position.x, m_position.y);
    pObject->Draw(&render, state);
    render.EndDraw();
}
