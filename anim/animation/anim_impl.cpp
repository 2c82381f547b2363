/*
 * Supplies the behaviour that animation players share and the neutral answers for operations a
 * player need not support. A derived player calls the base Play to record the function, the end
 * trigger and the playing flag, then sets up its own timing. Its Update counts that timing down
 * and calls FinishPlay when a play that does not loop runs out. LoadState and SaveState carry the
 * shared members through a data table.
 */
#include "anim/animation/anim_impl.h"

#include <algorithm>

#include "anim/animation/animation.h"
#include "core/data/data_table.h"
#include "core/resource.h"
#include "scene/objects/script_event_queue.h"

zR_AnimImpl::~zR_AnimImpl() = default;

void zR_AnimImpl::LoadState(const zR_DataTable& table)
{
    const std::string sOldName = m_sFunction;
    table.ReadString("animfunc", m_sFunction);
    OnFunctionChanged(sOldName, m_sFunction);
    table.ReadScriptFunction("endtrig", m_endTrigger);
    bool bPlaying = false;
    // Without a "playing" key the flag stays as it was, while the function name and trigger read
    // above are already in place.
    if (!table.ReadBool("playing", bPlaying))
        return;
    if (bPlaying) {
        // Play takes its arguments by reference: copies keep them stable
        // while it replaces the members.
        const std::string sFunction = m_sFunction;
        const zR_DataScriptFunction endTrigger = m_endTrigger;
        // Virtual, so the derived player's Play runs and starts its own timing and frame afresh.
        Play(sFunction, endTrigger);
    } else {
        m_bPlaying = false;
    }
}

void zR_AnimImpl::SaveState(zR_DataTable& table, bool /*bWithRuntime*/)
{
    table.WriteBool("playing", m_bPlaying);
    table.WriteString("animfunc", m_sFunction);
    table.WriteScriptFunction("endtrig", m_endTrigger);
}

void zR_AnimImpl::SetResource(std::shared_ptr<zR_Resource> /*pResource*/)
{
}

zR_TexturePtr zR_AnimImpl::GetTexture()
{
    return zR_TexturePtr();
}

zR_Object* zR_AnimImpl::HandleInput(const zR_InputEvent& /*event*/, zR_Object* pCurrentHit,
                                    const zR_DrawState& /*state*/)
{
    return pCurrentHit;
}

void zR_AnimImpl::Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger)
{
    m_bPlaying = true;
    m_endTrigger = endTrigger;
    m_sFunction = sFunction;
}

void zR_AnimImpl::Stop()
{
    m_bPlaying = false;
}

void zR_AnimImpl::Pause(bool bPause)
{
    // Touches the flag alone: function, frame and remaining time stay, so Pause(false) goes on
    // from the same spot. It also sets the flag after a Stop.
    m_bPlaying = !bPause;
}

bool zR_AnimImpl::IsPlaying() const
{
    return m_bPlaying;
}

void zR_AnimImpl::SetFrame(int /*nFrame*/)
{
}

void zR_AnimImpl::AttachChildToObj(const std::string& /*sChild*/, const std::string& /*sObjectId*/)
{
}

void zR_AnimImpl::AttachObject(const std::string& /*sTag*/, zR_Object* /*pObject*/)
{
}

void zR_AnimImpl::DetachObject(const std::string& /*sTag*/)
{
}

zR_Rect zR_AnimImpl::GetRect()
{
    return zR_Rect();
}

bool zR_AnimImpl::GetObjectMatrix(const std::string& /*sTag*/, zR_Matrix4& /*matrix*/)
{
    return false;
}

void zR_AnimImpl::OnFunctionChanged(const std::string& /*sOldName*/, const std::string& /*sNewName*/)
{
}

std::string zR_AnimImpl::GetDefinitionKey(const std::string& sRes)
{
    // Storing and looking up a definition both build the key here; a key built elsewhere would
    // miss the cached entry.
    return sRes + "_zr_animation___";
}

std::string zR_AnimImpl::GetFolder(const std::string& sRes)
{
    std::string sFolder = sRes;
    // With backslashes turned first, one search finds the last separator of either kind:
    // "ui\door\open" gives "ui/door/", plain "open" gives an empty string.
    std::replace(sFolder.begin(), sFolder.end(), '\\', '/');
    const size_t nSlash = sFolder.rfind('/');
    if (nSlash == std::string::npos)
        return std::string();
    // The slash is kept so that callers can append a file name directly.
    sFolder.resize(nSlash + 1);
    return sFolder;
}

void zR_AnimImpl::FinishPlay()
{
    m_bPlaying = false;
    // The trigger is queued, not cleared, so SaveState still writes it after the play has ended.
    QueueScriptEvent(m_endTrigger, m_pOwner ? m_pOwner->GetName() : std::string());
}

std::string zR_AnimImpl::GetOwnerFolder() const
{
    return m_pOwner ? GetFolder(m_pOwner->GetRes()) : std::string();
}
