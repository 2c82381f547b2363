// The scene kind "anim": one animation named by the object's "res". The
// definition it finds (a cached one, res + ".anm" or res + ".xml") picks the
// player: frame, flash or complex. The object owns the player and forwards
// state, update, drawing and input to it. Children that carry an "anim_tag"
// are handed to the player, which places them at the animated object of the
// same tag; the ordinary child passes of drawing and hit testing skip them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/animation/anim_impl.h"
#include "scene/objects/object.h"

class zR_Resource;

class zR_Animation : public zR_Object {
public:
    // The complex player lives in its own code and registers here
    // (SetComplexPlayerHook) at start-up. The object uses the hook in
    // exactly three places of LoadResource:
    // - a definition found in the resource cache under
    //   zR_AnimImpl::GetDefinitionKey(res) for which isDefinition answers
    //   true: makePlayer, SetOwner, then SetResource (the cached handle);
    // - res + ".anm" whose type string is "complex": makePlayer, SetOwner,
    //   then LoadBinary (the reader after the type string); a false answer
    //   deletes the player again;
    // - res + ".xml" whose "animation" element has type "complex":
    //   makePlayer, SetOwner, then LoadXml (that element).
    // makePlayer answers a new player with no owner and no definition.
    // Without a hook (or a hook that answers null) complex definitions make
    // no player.
    struct ComplexPlayerHook {
        std::function<std::unique_ptr<zR_AnimImpl>()> makePlayer;
        std::function<bool(const zR_Resource& definition)> isDefinition;
    };
    static void SetComplexPlayerHook(ComplexPlayerHook hook);

    zR_Animation();
    explicit zR_Animation(const std::string& sName);
    ~zR_Animation() override;

    zR_TexturePtr GetTexture() override;
    // The object's keys, then the player's state; tagged children are handed
    // to the player again.
    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    void Attach(zR_Object* pChild) override;
    zR_Object* Detach(zR_Object* pChild, bool bRecursive) override;
    // One by one, so that every tagged child passes Attach and Detach.
    void AttachChildren(const std::vector<zR_Object*>& vChildren) override { AttachEachInTurn(vChildren); }
    std::vector<zR_Object*> DetachChildren() override { return DetachEachInTurn(); }
    std::string GetTypeName() const override;
    zR_Rect GetRect() override;
    void Init() override;
    void LoadResource() override;
    void UnloadResource() override;
    void LoadGraphic() override;
    void UnloadGraphic() override;
    void Process(const zR_FrameTime& frameTime) override;
    zR_Object* HandleChildrenInput(const zR_InputEvent& event, zR_Object* pCurrentHit,
                                   const zR_DrawState& state) override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;
    void DrawChildren(zR_Render* pRender, const zR_DrawState& state) override;
    void TraceInfo(int nMode, const std::string& sPrefix) override;

    // Null until the resource is loaded and when no definition was found.
    zR_AnimImpl* GetPlayer() const { return m_pPlayer.get(); }
    // The children now handed to the player, by tag.
    const std::map<std::string, zR_Object*>& GetTaggedChildren() const { return m_mTagged; }

    // Takes every tag back from the player and hands it the tagged children
    // again, in list order (after Load and after a script starts a play).
    void ReattachTaggedChildren();
    // Whether the tag is known: matrix becomes matrix x the tagged object's
    // transform in this animation x this animation's world transform, also
    // through the animations this one is embedded in.
    bool GetTaggedObjectMatrix(const std::string& sTag, zR_Matrix4& matrix);

private:
    void AttachTagged(zR_Object* pChild);
    void DetachTagged(zR_Object* pChild);
    // The player for a definition of the cache, the ".anm" or the ".xml";
    // null when there is none.
    std::unique_ptr<zR_AnimImpl> LoadCachedDefinition(const std::shared_ptr<zR_Resource>& pDefinition);
    std::unique_ptr<zR_AnimImpl> LoadBinaryDefinition(const std::string& sPath);
    std::unique_ptr<zR_AnimImpl> LoadXmlDefinition(const std::string& sPath);
    std::unique_ptr<zR_AnimImpl> MakeComplexPlayer();

    std::unique_ptr<zR_AnimImpl> m_pPlayer;
    std::map<std::string, zR_Object*> m_mTagged;
};

// Registers "anim" with the object kinds and makes the engine cursor's
// animated cursors animation objects.
void RegisterAnimationObjectKinds();
