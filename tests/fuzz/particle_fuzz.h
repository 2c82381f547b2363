// What the particle fuzz targets share: a renderer that batches and drops
// what it is given, a small solid texture, a Lua sandbox for script-driven
// players (no files, no processes, the engine's script budget made small and
// counted from the start of every call, and a bounded instruction count for
// the whole input) and the run every player read gets: frames, draws, a
// restart and a copy.
#pragma once

#include <lua.hpp>

#include <memory>

#include "anim/particles/part_sys_complex.h"
#include "anim/particles/part_sys_rnd.h"
#include "anim/particles/particle_random.h"
#include "scene/render/render.h"
#include "scene/textures/texture.h"
#include "platform/call_watch.h"
#include "script/lua_budget.h"
#include "tests/fuzz/fuzz_support.h"

namespace particle_fuzz {

class NullRender : public zR_Render {
public:
    void DrawLine(float, float, float, float, float, float, const float[3], const zR_DrawState&) override {}
    void DrawBatch(const zR_TexturePtr&, const zR_VertexList&, const zR_IndexList&, const zR_BatchState&) override
    {
    }
};

// 8 x 8, transparent in its left half, so a mask has solid and empty pixels.
class HalfTexture : public zR_Texture {
public:
    HalfTexture()
    {
        m_fWidth = m_fTexWidth = 8.0f;
        m_fHeight = m_fTexHeight = 8.0f;
        FuzzFiles::Get().Device().CreateTexture(8, 8, 1, 0, zR_DevFormat::A8R8G8B8, zR_DevPool::Managed, m_pDevice);
    }
    bool Load(const std::string&) override { return true; }
    zR_DevTexturePtr GetDeviceTexture(int) const override { return m_pDevice; }
    bool IsTransparentAt(int nX, int) const override { return nX < 4; }

private:
    zR_DevTexturePtr m_pDevice;
};

inline zR_TexturePtr Texture()
{
    static const zR_TexturePtr s_pTexture = std::make_shared<HalfTexture>();
    return s_pTexture;
}

// Every emitter of a curve-driven player gets the texture, as its picture
// and, when it has one, as its mask.
inline void GiveTextures(zR_PartSysImpl_Rnd& system)
{
    for (SEmitter& emitter : system.GetEmitters()) {
        emitter.m_pTexture = Texture();
        if (emitter.m_mask.m_bPresent)
            emitter.m_mask.m_pTexture = Texture();
    }
}

// Instruction budget of one input, in hook calls of zR_LuaBudget::kHookStep
// instructions.
inline long& Budget()
{
    static long s_nBudget = 0;
    return s_nBudget;
}

// The hook the engine's budget arms: its count first, so that a call past its
// own allowance stops the system as it would in the game.
inline void CountHook(lua_State* L, lua_Debug* pInfo)
{
    zR_LuaBudget::CountHook(L, pInfo);
    if (--Budget() < 0)
        luaL_error(L, "instruction budget spent");
}

// The player's current state loses what reaches outside the process; the
// engine's allocator already bounds its heap, and its own guards keep the
// hook and count the pattern matcher.
inline void Sandbox(zR_PartSysImpl_Complex& player)
{
    lua_State* L = player.GetLuaState();
    if (!L)
        return;
    for (const char* szName : {"os", "io", "package", "require", "load", "loadfile", "dofile", "print"}) {
        lua_pushnil(L);
        lua_setglobal(L, szName);
    }
}

// Frames, draws, a stop with and without clear, a restart and pauses.
template <class Player, class AfterStart>
void Run(Player& player, AfterStart afterStart)
{
    NullRender render;
    const zR_FrameTime frame(1.0f / 30.0f, 1.0f / 30.0f, 0.0f);
    zR_DrawState state;
    for (int i = 0; i < 4; ++i) {
        player.Update(frame);
        player.Draw(&render, state);
    }
    player.Stop(false);
    player.Update(frame);
    player.Start();
    afterStart();
    player.SetPause(true);
    player.Update(frame);
    player.SetPause(false);
    player.Stop(true);
    player.Start();
    afterStart();
    state.m_matWorld.Scale(2.0f, 0.5f);
    for (int i = 0; i < 3; ++i) {
        player.Update(frame);
        player.Draw(&render, state);
    }
    render.EndFrame();
}

// A curve-driven player as read: textures, the run, then a copy's run.
inline void RunRnd(zR_PartSysImpl_Rnd& system)
{
    GiveTextures(system);
    system.SetPosition(10.0f, 20.0f);
    Run(system, [] {});
    zR_PartSysImpl_Rnd copy(system);
    GiveTextures(copy);
    Run(copy, [] {});
}

// The same random sequence and budget for every input, so a finding repeats:
// every call is counted from its start, whatever the time it takes. One call
// may run a quarter of what the input may.
inline void BeginInput()
{
    FuzzFiles::Get();
    zR_ParticleRandom::Seed(1);
    zR_CallWatch::SetDelay(std::chrono::microseconds(0));
    zR_LuaBudget::SetCountHook(&CountHook);
    Budget() = 2000;
    zR_PartSysImpl_Complex::SScriptLimits limits;
    limits.nInstructions = 500LL * zR_LuaBudget::kHookStep;
    zR_PartSysImpl_Complex::SetScriptLimits(limits);
}

} // namespace particle_fuzz
