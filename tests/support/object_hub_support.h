// A hub with a recording event queue and boxes on its scene root.
#pragma once

#include <string>
#include <vector>

#include "support/object_support.h"

namespace {

class HubTest : public SceneTest {
protected:
    // A box on the scene root with event scripts named "<name>.<event>".
    zR_Object* AddBox(const std::string& sName, float fX, float fY, float fW, float fH)
    {
        auto* pBox = new zR_Object(sName);
        pBox->SetPos(fX, fY, 0.0f);
        pBox->SetInputRect(zR_Rect(0.0f, 0.0f, fW, fH));
        GiveEventScripts(*pBox);
        m_hub.AttachToOrigin(pBox);
        return pBox;
    }

    void Send(int nType, float fX, float fY) { m_hub.OnInput(zR_InputEvent(nType, zR_PointerKey, 0, fX, fY)); }
    void Move(float fX, float fY) { Send(zR_Input_PointerMove, fX, fY); }
    void Press(float fX, float fY) { Send(zR_Input_PointerDown, fX, fY); }
    void Release(float fX, float fY) { Send(zR_Input_PointerUp, fX, fY); }
    void Tick() { m_hub.Update(zR_FrameTime(0.016f, 0.016f, 0.0f)); }

    zR_ObjectHub m_hub;
};

} // namespace
