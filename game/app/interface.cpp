/*
 * Builds the interface layer's two children once, then reacts to messages: input on or off for the
 * layer and its internal holder, a texture refresh, and the transporter hidden while the pause
 * shows. The children are reached through handles, so a handler finds null and skips a child that
 * a script has deleted.
 */
#include "game/app/interface.h"

#include "core/data/data_string.h"
#include "core/data/data_table.h"
#include "core/messages/message_names.h"
#include "game/app/transporter.h"
#include "script/script_hub.h"

zA_Interface::zA_Interface()
{
    // The name has to come before Init, which builds the transporter's name from it
    // ("za_interface_transporter") and publishes it to the scripts.
    SetName("za_interface");
    Init();
    InitializeListener();
}

zA_Interface::~zA_Interface()
{
    DestroyListener();
}

void zA_Interface::Init()
{
    zR_Object::Init();
    // The base constructor runs Init before the interface has its name;
    // only the interface's own call builds the children.
    if (!m_bChildrenMade) {
        m_bChildrenMade = true;
        auto* pTransporter = new zA_Transporter(GetName() + "_transporter");
        pTransporter->SetPosZ(kTransporterDepth);
        Attach(pTransporter);
        m_transporter = zA_ObjectHandle<zA_Transporter>(pTransporter);
        auto* pInternal = new zR_Object("za_interface_internal");
        pInternal->SetPosZ(0.0f);
        Attach(pInternal);
        m_internal = zA_ObjectHandle<zR_Object>(pInternal);
    }
    // Outside the guard, so a repeated Init sets the global again without building more children.
    if (zR_ScriptHub* pHub = zR_ScriptHub::GetInstance())
        pHub->SetGlobal("InterfaceName", zR_DataString(GetName()));
}

void zA_Interface::OnMessage(const zR_MessageId& id, zR_DataTable* pTable)
{
    if (HandlesMessage(id, zA_Msg::Command_Interface_SetInput))
        OnSetInput(pTable);
    if (HandlesMessage(id, zA_Msg::Command_Interface_UpdateTextures))
        UpdateTextures(true);
    if (HandlesMessage(id, zA_Msg::Command_Pause_Show))
        SetTransporterVisible(false);
    if (HandlesMessage(id, zA_Msg::Command_Pause_Hide))
        SetTransporterVisible(true);
}

void zA_Interface::OnSetInput(const zR_DataTable* pTable)
{
    // Without a table this stays 0 and input goes off; just 1 turns it on, so 2 disables it too.
    int nInput = 0;
    if (pTable)
        pTable->ReadInt("input", nInput);
    const bool bInput = nInput == 1;
    if (zR_Object* pInternal = m_internal.Get())
        pInternal->SetInputEnabled(bInput);
    SetInputEnabled(bInput);
}

void zA_Interface::SetTransporterVisible(bool bVisible)
{
    if (zA_Transporter* pTransporter = m_transporter.Get())
        pTransporter->SetVisible(bVisible);
}
