// The player of complex (keyframed object) animations. It shares the
// definition with every other player of the same file, plays a private clone
// of one function and of the objects that function animates, keeps the
// script overrides by tag across function changes, and runs the time line.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/animation/anim_impl.h"
#include "anim/complex/complex_anim_res.h"

class zR_AnimImpl_Complex : public zR_AnimImpl {
public:
    zR_AnimImpl_Complex() = default;
    ~zR_AnimImpl_Complex() override;

    // Makes this player the one the animation object builds for complex
    // definitions.
    static void Register();

    void LoadState(const zR_DataTable& table) override;
    // Without bFull only the base keys and "frame"; with it every tag of the
    // definition and "anim_funcs".
    void SaveState(zR_DataTable& table, bool bFull) override;
    void SetResource(std::shared_ptr<zR_Resource> pResource) override;
    bool LoadBinary(zR_ByteReader* pReader) override;
    void LoadXml(const tinyxml2::XMLElement* pRoot) override;
    void LoadResources() override;
    void ReleaseResources() override;
    void Update(const zR_FrameTime& frameTime) override;
    zR_Object* HandleInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state) override;
    void Draw(zR_Render* pRender, const zR_DrawState& state) override;
    void Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger) override;
    void Stop() override;
    void Pause(bool bPause) override;
    void AttachObject(const std::string& sTag, zR_Object* pObject) override;
    void DetachObject(const std::string& sTag) override;
    // The tagged object's attached scene object's transform followed by the
    // tagged object's own matrix; false without such an object.
    bool GetObjectMatrix(const std::string& sTag, zR_Matrix4& matrix) override;
    void OnFunctionChanged(const std::string& sOldName, const std::string& sNewName) override;

    // One step of the time line: reset, key frames, transforms.
    void Evaluate(const zR_FrameTime& frameTime);
    // -1 when no object with a text carries the tag.
    float GetTextWidthByTag(const std::string& sTag);
    float GetTextHeightByTag(const std::string& sTag);

    // Override appliers: the instance objects, then below each of them.
    void ApplyValue(const std::string& sTag, float fValue);
    void ApplyText(const std::string& sTag, const std::string& sText);
    void ApplyResource(const std::string& sTag, const std::string& sValue);
    void ApplyFrame(const std::string& sTag, int nFrame);
    void ApplyBlur(const std::string& sTag, float fBlur);
    void ApplyGrayscale(const std::string& sTag, bool bGrayscale);

    const std::shared_ptr<zR_ComplexAnimRes>& GetResource() const { return m_pResource; }
    float GetTime() const { return m_fTime; }
    const SFunction* GetFunctionInstance() const { return m_pInstance.get(); }
    const std::vector<std::unique_ptr<SAnimObject>>& GetInstanceObjects() const { return m_vObjects; }
    // Null when the current function has no object of that id.
    SAnimObject* GetInstanceObject(int nId) const;

private:
    void ClearInstance();
    void SetAttached(const std::string& sTag, zR_Object* pObject);
    SAnimObject* FindByAnimTag(const std::string& sTag) const;
    // Unless another tag still holds it, no instance object keeps the
    // scene object any more.
    void LetGoUnlessHeld(const zR_Object* pObject);
    void StartParticles(SAnimObject& object);
    void StopParticles(SAnimObject& object, bool bClear, bool bForce, bool bAtEnd);
    void PauseParticles(SAnimObject& object, bool bPaused);
    // The stop of a restart: the object's own system unless it runs in a
    // loop, then its children unconditionally.
    void StopForRestart(SAnimObject& object);
    void RegisterIds(SAnimObject& object);
    void ResetLoopOffsets();
    std::string GetFolderPrefix() const;
    // The definition from the cache, or a new one that the cache takes.
    bool AdoptCached();
    void Cache(std::shared_ptr<zR_ComplexAnimRes> pResource);

    bool m_bCalc = false;
    std::shared_ptr<zR_ComplexAnimRes> m_pResource;
    std::vector<std::unique_ptr<SAnimObject>> m_vObjects;
    std::map<int, SAnimObject*> m_mObjectsById;
    std::unique_ptr<SFunction> m_pInstance;
    float m_fTime = 0.0f;
    std::map<std::string, zR_Object*> m_mAttached;
    std::map<std::string, float> m_mValueOverrides;
    std::map<std::string, std::string> m_mTextOverrides;
    std::map<std::string, std::string> m_mResOverrides;
    std::map<std::string, int> m_mFrameOverrides;
    std::map<std::string, float> m_mBlurOverrides;
    std::map<std::string, bool> m_mGrayscaleOverrides;
};
