// The level's interface layer: the scripts' inventory, panels and menus live
// under its internal holder, above the level's content; the transporter that
// flies items between the scene and the interface is drawn above them all.
#pragma once

#include "core/messages/listener_base.h"
#include "game/app/object_handle.h"
#include "scene/objects/object.h"

class zA_Transporter;

class zA_Interface : public zR_Object, public zR_ListenerBase {
public:
    static constexpr float kTransporterDepth = 999999.0f;

    zA_Interface();
    ~zA_Interface() override;

    // Makes the transporter and the internal holder (once) and tells the
    // scripts the interface's name through the global "InterfaceName".
    void Init() override;
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override;

    // Null once a script deleted them.
    zR_Object* GetInternal() const { return m_internal.Get(); }
    zA_Transporter* GetTransporter() const { return m_transporter.Get(); }

private:
    void OnSetInput(const zR_DataTable* pTable);
    void SetTransporterVisible(bool bVisible);

    // Children, but scripts can delete any object.
    zA_ObjectHandle<zR_Object> m_internal;
    zA_ObjectHandle<zA_Transporter> m_transporter;
    bool m_bChildrenMade = false;
};
