// The script-driven particle player (type "complex", the default): per
// emitter kind, Lua texts that run when a particle is born, while it lives,
// when it dies and once per frame per emitter, plus one system script. Each
// player runs its own Lua state with a small native API.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/particles/part_sys_impl.h"
#include "anim/particles/particle_limits.h"
#include "scene/textures/texture.h"
#include "script/lua_budget.h"

struct lua_State;

class zR_PartSysImpl_Complex : public zR_PartSysImpl {
public:
    // Property indices shared by the scripts ("zr_pos_x" .. "zr_color_b").
    enum EProperty : int {
        Prop_PosX = 0, Prop_PosY, Prop_PosZ, Prop_ScaleX, Prop_ScaleY, Prop_Angle, Prop_Alpha,
        Prop_ColorR, Prop_ColorG, Prop_ColorB, Prop_Count,
    };

    struct SDefinition {
        std::string sName;
        std::string sRes;
        zR_TexturePtr pTexture;
        std::string sBornPart;
        std::string sDiePart;
        std::string sProcess;
        std::string sProcessPart;
    };

    struct SInstance {
        int nDefinition = 0;
        float fX = 0.0f;
        float fY = 0.0f;
        float fZ = 0.0f;
        float fAccumulator = 0.0f;
        bool bRemove = false;
    };

    struct SAnimation {
        int nProperty = 0;
        int nKey = 0;
        std::vector<float> vKeys;
    };

    struct SParticle {
        int nDefinition = 0;
        float fOriginX = 0.0f;
        float fOriginY = 0.0f;
        float fOriginZ = 0.0f;
        // A particle whose bornpart gives no lifetime dies at its next update.
        float fLifetime = 0.0f;
        float fAge = 0.0f;
        bool bIndependent = false;
        float afProperty[Prop_Count] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        std::vector<SAnimation> vAnimations;
        std::map<std::string, float> mCustom;
    };

    // Playing from the start.
    zR_PartSysImpl_Complex();
    ~zR_PartSysImpl_Complex() override;
    zR_PartSysImpl_Complex(const zR_PartSysImpl_Complex&) = delete;
    zR_PartSysImpl_Complex& operator=(const zR_PartSysImpl_Complex&) = delete;

    bool LoadBinary(zR_ByteReader* pReader) override;
    // Also sets the owner's blend mode from the document's leading comment.
    void LoadXml(const tinyxml2::XMLElement* pRoot) override;
    void LoadResources() override;
    void ReleaseResources() override;
    void Update(const zR_FrameTime& frameTime) override;
    void Draw(zR_Render* pRender, const zR_DrawState& state) override;
    void Start() override;
    void Stop(bool bClear) override;
    int GetParticleCount() const override;

    const std::vector<SDefinition>& GetDefinitions() const { return m_vDefinitions; }
    const std::string& GetSystemScript() const { return m_sSystemScript; }
    const std::vector<SInstance>& GetInstances() const { return m_vInstances; }
    const SParticle* GetParticle(std::size_t nIndex) const { return m_vParticles[nIndex].get(); }
    int GetBlendMode() const { return m_nBlendMode; }
    lua_State* GetLuaState() const { return m_pState; }
    int GetScriptState() const { return m_nScriptState; }

    // The natives, registered with this player as their upvalue.
    static int CreateEmitter(lua_State* L);
    static int CreateParticles(lua_State* L);
    static int DieAfter(lua_State* L);
    static int Random(lua_State* L);
    static int Animate(lua_State* L);
    static int DeleteMe(lua_State* L);
    static int ObjGet(lua_State* L);
    static int GetPosFromMask(lua_State* L);
    static int SetProperty(lua_State* L);
    static int GetProperty(lua_State* L);
    static int SetIndependent(lua_State* L);

    // What makes each player's Lua state (luaL_newstate unless replaced;
    // null restores it). Tests replace it to see a state that cannot be made.
    using StateMaker = lua_State* (*)();
    static void SetStateMaker(StateMaker maker);

    // What the scripts of states made from now on may spend; the fuzz
    // targets lower it so that an input stays quick.
    struct SScriptLimits {
        long long nInstructions = zR_ParticleLimits::kMaxScriptInstructions;
        std::size_t nBytes = zR_ParticleLimits::kMaxScriptBytes;
    };
    static void SetScriptLimits(const SScriptLimits& limits);

    // The metatable name of the natives' upvalue.
    static const char* const kSelfTypeName;

    // A native as each state registers it, with its doc in the form of the
    // script reference's rows (script/script_function_doc.h).
    struct SScriptFunction {
        const char* szName;
        int (*pfnNative)(lua_State*);
        const char* szDoc;
    };
    static const std::vector<SScriptFunction>& GetScriptFunctions();
    // A global the scripts read, what it holds and what it means.
    struct SScriptGlobal {
        const char* szName;
        const char* szType;
        const char* szDoc;
    };
    static const std::vector<SScriptGlobal>& GetScriptGlobals();
    // The file's elements that hold scripts, and when each runs.
    struct SScriptElement {
        std::string sPath;
        const char* szDoc;
    };
    static const std::vector<SScriptElement>& GetScriptElements();

private:
    // Script texts of a definition, by their place in its compiled refs.
    enum EScript : int { Script_BornPart = 0, Script_DiePart, Script_Process, Script_ProcessPart, Script_Count };

    // The player of the running native; raises a script error when the
    // native's upvalue is not the userdata this player registered.
    static zR_PartSysImpl_Complex* Self(lua_State* L);
    // Compiled once per Lua state into the ref of its slot; a text that does
    // not compile is not tried again. An error skips the rest of the script.
    void RunScript(const std::string& sText, std::size_t nSlot);
    // Pops the error of the script in that slot and logs it, the first time
    // the script fails.
    void ReportScriptError(std::size_t nSlot, const char* szWhat);
    void RunDefinitionScript(int nDefinition, EScript nScript);
    static std::string& ScriptText(SDefinition& definition, EScript nScript);
    // Runs fn with pArgument under a protected call; on an error or past the
    // budget the player logs it and stops with clear, and the answer is false.
    bool ProtectedCall(int (*fn)(lua_State*), void* pArgument);
    // Logs "stopped - <reason>" and stops with clear.
    void FailState(const std::string& sReason);
    // After the outermost call into the scripts: stops when it overran.
    void StopIfOverrun();
    // The owner's name for log lines, empty without one.
    std::string LimitName() const;
    static int SetUpState(lua_State* L);
    static int PushFrameGlobals(lua_State* L);
    static int ReadScriptState(lua_State* L);
    void Births(float fCount);
    void CloseState();
    static void SetField(SParticle& particle, long long nIndex, float fValue);
    static float GetField(const SParticle& particle, long long nIndex);

    std::vector<SDefinition> m_vDefinitions;
    std::string m_sSystemScript;
    lua_State* m_pState = nullptr;
    // Attached to each state at Start.
    zR_LuaBudget m_budget;
    int m_nScriptState = 0;
    // Registry refs of the compiled scripts: Script_Count per definition,
    // then the system script. LUA_NOREF before the first run.
    std::vector<int> m_vScriptRefs;
    // By slot: the script's failure was logged; kept over restarts.
    std::vector<bool> m_vScriptReported;
    float m_fFrameDt = 0.0f;
    std::vector<SInstance> m_vInstances;
    std::vector<std::unique_ptr<SParticle>> m_vParticles;
    int m_nCurrentInstance = -1;
    SParticle* m_pCurrentParticle = nullptr;
    int m_nBlendMode = 0;
    bool m_bWarnedParticles = false;
    bool m_bWarnedEmitters = false;
};
