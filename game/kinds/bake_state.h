// What the two baking kinds share: the bake mode and the state of the
// texture that one render-target pass made of the object's picture. The
// owning object is a draw listener of the engine for as long as it lives.
#pragma once

#include <string>

#include "scene/textures/texture.h"

class zR_DataTable;
class zR_DrawListener;
class zR_Object;

class zA_BakeState {
public:
    // Draws the baked texture only in mode 1.
    int32_t m_nBake = 0;
    bool m_bApplied = true;
    bool m_bValid = false;
    bool m_bPending = false;
    zR_TexturePtr m_pBakeTexture;

    void Reset();
    // "bake" and "clear_bake".
    void Load(const zR_DataTable& table);
    void ReleaseBake();
    // The input-children flag follows the mode once per change.
    void Apply(zR_Object& object);
    bool DrawsBake() const { return m_nBake == 1 && m_pBakeTexture && m_bValid; }
    // The texture's frame rectangle while mode 1 has one.
    bool GetBakedRect(int nFrame, zR_Rect& rect) const;
    // Before a new pass: drops an old texture with the warning of that kind.
    void DropBeforeBake(const char* szKind, const std::string& sName);
    // After a pass: takes the texture, or logs the failure once until a bake
    // succeeds or is released.
    void TakeBake(const zR_TexturePtr& pTexture, const char* szKind, const std::string& sName);
    // Whether PreDraw should bake now; clears the pending request.
    bool TakePendingBake(bool bGraphicLoaded);
    bool NeedsBake(bool bGraphicLoaded) const { return bGraphicLoaded && m_nBake == 1 && !m_bValid; }

    static void Register(zR_DrawListener* pListener);
    static void Unregister(zR_DrawListener* pListener);

private:
    bool m_bFailureLogged = false;
};
