// The engine's 2D renderer. Scene objects hand it textured quads, triangle
// lists and lines with a draw state; consecutive geometry that shares a
// device texture and batch state is collected into one batch, which the
// implementation draws as one call. The base class owns the batching, the
// sprite quad builder, the clip stack and the draw-call counter; the
// implementation (zR_Render_Impl) owns everything that touches the device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/maths/batch_state.h"
#include "core/maths/draw_state.h"
#include "core/maths/rect.h"
#include "core/engine/render_seam.h"
#include "scene/render/index_list.h"
#include "scene/textures/texture.h"
#include "scene/render/vertex_list.h"

enum zR_EffectMode : int {
    ZR_EFFECT_NORMAL = 0,
    ZR_EFFECT_BLUR = 1,
    ZR_EFFECT_GRAYSCALE = 2,
};

class zR_Render : public zR_RenderSeam {
public:
    zR_Render();
    ~zR_Render() override;
    zR_Render(const zR_Render&) = delete;
    zR_Render& operator=(const zR_Render&) = delete;

    // zR_RenderSeam
    zR_Render* AsRender() override { return this; }
    void Init(float fWidth, float fHeight) override;
    void Shutdown() override;
    void BeginFrame() override;
    // Empties the clip stack; the current clip rectangle keeps its value.
    void EndFrame() override;
    void BeginDraw() override;
    void EndDraw() override;

    virtual void BeginRenderTarget(int nWidth, int nHeight);
    // The texture the pass drew into; empty when none could be made.
    virtual zR_TexturePtr EndRenderTarget();
    virtual void AddTriangles(const zR_TexturePtr& pTexture, const zR_VertexList& vertices,
                              const zR_BatchState& state);
    // Always a batch of its own: indexed batches are never extended.
    virtual void AddIndexedTriangles(const zR_TexturePtr& pTexture, const zR_VertexList& vertices,
                                     const zR_IndexList& indices, const zR_BatchState& state);
    // The texture's frame as a quad, placed by the draw state.
    virtual void DrawSprite(const zR_TexturePtr& pTexture, const zR_DrawState& state);
    virtual void DrawLine(float fX1, float fY1, float fZ1, float fX2, float fY2, float fZ2, const float afRgb[3],
                          const zR_DrawState& state) = 0;
    // A rectangle of width or height 0 is refused with false.
    virtual bool PushClipRect(const zR_Rect& rect);
    virtual void PopClipRect();
    virtual zR_Rect GetClipRect() const;
    virtual zR_TexturePtr RenderBlurred(const zR_TexturePtr& pTexture, int nWidth, int nHeight,
                                              float fRadius);
    virtual void Screenshot(const std::string& sName);
    // The pixels of a render target's texture: bytes B, G, R, A, rows top
    // to bottom without gaps. False when it cannot be read back.
    virtual bool ReadTargetPixels(const zR_TexturePtr& pTarget, std::vector<std::uint8_t>& vPixels, int& nWidth,
                                  int& nHeight);
    // Draws one batch on the device.
    virtual void DrawBatch(const zR_TexturePtr& pTexture, const zR_VertexList& vertices,
                           const zR_IndexList& indices, const zR_BatchState& state) = 0;
    virtual void SetEffectMode(int nMode);

    void SetBatch(const zR_TexturePtr& pTexture, const zR_BatchState& state);
    void FlushBatch();
    void RecomputeClip();

    // Batches the flush handed to DrawBatch since the last BeginFrame, for
    // every renderer of the process.
    static int GetNumDrawCalls() { return s_nDrawCalls; }

    float GetScreenWidth() const { return m_fScreenWidth; }
    float GetScreenHeight() const { return m_fScreenHeight; }
    bool IsDrawing() const { return m_bDrawing; }
    bool IsRenderTarget() const { return m_bRenderTarget; }
    const std::vector<zR_Rect>& GetClipStack() const { return m_vClipStack; }
    const zR_TexturePtr& GetRenderTargetTexture() const { return m_pTargetTexture; }

protected:
    // rect cut down to clip; sizes never fall below 0.
    static zR_Rect IntersectClip(const zR_Rect& rect, const zR_Rect& clip);

    float m_fScreenWidth = 0.0f;
    float m_fScreenHeight = 0.0f;
    std::vector<zR_Rect> m_vClipStack;
    zR_Rect m_clip;
    zR_TexturePtr m_pBatchTexture;
    // The batch texture's device texture when the batch began: asked once,
    // not again for every sprite that joins.
    zR_DevTexturePtr m_pBatchDevTexture;
    zR_BatchState m_batchState;
    zR_VertexList m_batchVertices;
    zR_IndexList m_batchIndices;
    bool m_bDrawing = false;
    bool m_bRenderTarget = false;
    zR_TexturePtr m_pTargetTexture;
    // Between Init and Shutdown; sprites are only built then.
    bool m_bStarted = false;

private:
    static int s_nDrawCalls;
};
