// The definition of a complex animation, read once from XML or from the
// binary ".anm" object stream and shared through the resource cache by every
// player of the same file. After loading only the use count and the objects'
// textures change.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/complex/complex_anim_model.h"
#include "core/resource.h"
#include "core/streams/serializable_object.h"

namespace tinyxml2 {
class XMLNode;
}

class zR_AnimImpl_Complex;
class zR_ByteReader;
class zR_SerializableResObjectGroup;

class zR_ComplexAnimRes : public zR_Resource, public zR_SerializableObjectImpl<zR_ComplexAnimRes> {
public:
    // The suffix of the cache key after the animation object's resource name.
    static constexpr const char* kCacheSuffix = "_zr_animation___";

    // The binary form passes its player, which is kept and not used.
    explicit zR_ComplexAnimRes(zR_AnimImpl_Complex* pPlayer = nullptr);
    ~zR_ComplexAnimRes() override;

    // Loading goes through the two file forms.
    bool Load(const std::string& sPath) override;
    // The document (or its "animation" element); always true.
    bool LoadXml(const tinyxml2::XMLNode* pRoot, zR_AnimImpl_Complex* pPlayer = nullptr);
    // The rest of an ".anm" file after its type string. False leaves a
    // partly read model that the caller discards.
    bool LoadBinary(zR_ByteReader* pReader);

    // Top-level objects in order; then, when deep, below each of them in order.
    SAnimObject* FindObjectByName(const std::string& sName, bool bDeep) const;
    SAnimObject* FindObjectById(int nId, bool bDeep) const;

    // Textures are loaded by the first player and released by the last.
    void LoadResources(const std::string& sPrefix);
    void ReleaseResources();

    // The load hook of the binary form: fills the tag maps as objects, keys
    // and texts complete, and resolves a text's font name. It assigns, so the
    // last carrier of a tag gives its default (the XML form keeps the first).
    using LoadHook = void (*)(const char* szKind, zR_SerializableObject* pObject, zR_ComplexAnimRes* pRes);
    static void RegisterLoadedTags(const char* szKind, zR_SerializableObject* pObject, zR_ComplexAnimRes* pRes);
    // Both are set only while LoadBinary reads.
    static LoadHook GetLoadHook();
    static zR_ComplexAnimRes* GetLoadingResource();
    // Calls the hook when both are set.
    static void CallLoadHook(const char* szKind, zR_SerializableObject* pObject);

    zR_AnimImpl_Complex* GetPlayer() const { return m_pPlayer; }
    zR_SerializableResObjectGroup* GetResourceGroup() const;

    bool m_bCalc = false; // positions relative to draw offsets
    std::map<std::string, std::uint8_t> m_mFonts; // binary form: font name to index
    std::map<std::string, float> m_mTextWidthTags;
    std::map<std::string, float> m_mTextHeightTags;
    std::map<std::string, float> m_mValueTags;
    std::map<std::string, std::string> m_mTextTags;
    std::map<std::string, std::string> m_mResTags;
    std::map<std::string, float> m_mBlurTags;
    std::map<std::string, bool> m_mGrayscaleTags;
    int m_nUseCount = 0;
    std::map<std::string, std::unique_ptr<SFunction>> m_mFunctions;
    std::vector<std::unique_ptr<SAnimObject>> m_vObjects;

    // The classes that describe the model to the object stream.
    class DSAnimObject;
    class DSAnimText;
    class DSParticleSystemData;
    class DSDependendParam;
    class DSFunction;
    class DSAnimFunctionObject;
    class DSAnimLine;
    class DSFrame;
    class DSTextFrame;
    class DSTriangle;
    class DSVertex;

    void EndRead() override;

private:
    static zR_SerializableObject* NewObject(zR_SerializableObject* pOwner);
    static zR_SerializableObject* NewFunction(zR_SerializableObject* pOwner);
    // A function enters the map when it is complete; one that replaces
    // another of its name frees it.
    void AdoptFunction(SFunction* pFunction);

    zR_AnimImpl_Complex* m_pPlayer = nullptr;
    // Field 3's slot: owns the resource path group.
    zR_SerializableObject* m_pResGroupSlot = nullptr;
    std::uint8_t m_nRawCalc = 0;
    // Functions being read; owned here until they complete.
    std::vector<std::unique_ptr<SFunction>> m_vReading;
};
