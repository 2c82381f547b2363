// The player behind an animation object ("anim"): one class per kind of
// definition (frame, flash, complex). The object owns exactly one and
// forwards loading, state, update, drawing, input and its tagged children to
// it. The base keeps what every player shares: the owner, the playing flag,
// the end trigger and the name of the current function, with the three state
// keys "playing", "animfunc" and "endtrig".
#pragma once

#include <memory>
#include <string>

#include "core/data/data_script_function.h"
#include "core/engine/frame_time.h"
#include "core/engine/input_event.h"
#include "core/maths/draw_state.h"
#include "core/maths/matrix4.h"
#include "core/maths/rect.h"
#include "scene/textures/texture.h"

namespace tinyxml2 {
class XMLElement;
}

class zR_Animation;
class zR_ByteReader;
class zR_DataTable;
class zR_Object;
class zR_Render;
class zR_Resource;

class zR_AnimImpl {
public:
    zR_AnimImpl() = default;
    zR_AnimImpl(const zR_AnimImpl&) = delete;
    zR_AnimImpl& operator=(const zR_AnimImpl&) = delete;

    // Virtual operations in slot order.
    virtual ~zR_AnimImpl();
    // "animfunc" (then OnFunctionChanged, present or not), "endtrig", then
    // "playing": true restarts the function through Play, false only stops.
    virtual void LoadState(const zR_DataTable& table);
    // "playing", "animfunc" and "endtrig".
    virtual void SaveState(zR_DataTable& table, bool bWithRuntime);
    // A cached definition; the base ignores it.
    virtual void SetResource(std::shared_ptr<zR_Resource> pResource);
    // The reader stands after the type string; false when the definition
    // did not read.
    virtual bool LoadBinary(zR_ByteReader* pReader) = 0;
    // pRoot is the "animation" element of the definition.
    virtual void LoadXml(const tinyxml2::XMLElement* pRoot) = 0;
    virtual zR_TexturePtr GetTexture();
    virtual void LoadResources() = 0;
    virtual void ReleaseResources() = 0;
    virtual void Update(const zR_FrameTime& frameTime) = 0;
    // Answers the hit object so far; the base passes pCurrentHit on.
    virtual zR_Object* HandleInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state);
    virtual void Draw(zR_Render* pRender, const zR_DrawState& state) = 0;
    virtual void Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger);
    virtual void Stop();
    virtual void Pause(bool bPause);
    virtual bool IsPlaying() const;
    virtual void SetFrame(int nFrame);
    virtual void AttachChildToObj(const std::string& sChild, const std::string& sObjectId);
    virtual void AttachObject(const std::string& sTag, zR_Object* pObject);
    virtual void DetachObject(const std::string& sTag);
    virtual zR_Rect GetRect();
    // matrix holds the tagged object's transform within the animation when
    // the answer is true; the base knows no tags.
    virtual bool GetObjectMatrix(const std::string& sTag, zR_Matrix4& matrix);
    virtual void OnFunctionChanged(const std::string& sOldName, const std::string& sNewName);

    zR_Animation* GetOwner() const { return m_pOwner; }
    // Set right after the player is made, before any definition is read.
    void SetOwner(zR_Animation* pOwner) { m_pOwner = pOwner; }
    const std::string& GetFunctionName() const { return m_sFunction; }
    const zR_DataScriptFunction& GetEndTrigger() const { return m_endTrigger; }

    // The resource-cache key of the definition of an animation resource.
    static std::string GetDefinitionKey(const std::string& sRes);
    // The folder of a resource name, with '/' separators and the trailing
    // '/'; empty when the name has no folder. Paths inside a definition are
    // relative to it.
    static std::string GetFolder(const std::string& sRes);

protected:
    // The end of a play that does not loop: playing clears and the end
    // trigger is queued for the next pass of script calls, the owner's name
    // as sender. An empty trigger queues nothing.
    void FinishPlay();
    // GetFolder of the owner's resource; empty without an owner.
    std::string GetOwnerFolder() const;

    zR_Animation* m_pOwner = nullptr;
    bool m_bPlaying = false;
    zR_DataScriptFunction m_endTrigger;
    std::string m_sFunction;
};
