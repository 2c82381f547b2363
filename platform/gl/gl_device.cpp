/*
 * Carries out a Direct3D 9 style device interface with OpenGL 3.3. The state setters mostly just
 * record values; a draw checks its input, sends the recorded state to GL in ApplyDrawState,
 * uploads the vertices it reads and issues the calls. The back buffer is either a texture that
 * Present blits to the window or, when the sizes match and it is allowed, the window itself. Its
 * rows count from the bottom while other targets count from the top, which viewport, clear, shader
 * and read back all have to respect. The device's context must be current for all of this.
 */
#include "platform/gl/gl_device.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <SDL2/SDL_video.h>

#include "platform/device_checks.h"
#include "platform/diagnostics.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_quads.h"
#include "platform/gl/gl_resources.h"
#include "platform/letterbox.h"

namespace {

// Vertices per plain triangle draw, small for the reasons sprite quads are
// drawn in small draws (see zR_GlQuads::kRectanglesPerDraw).
constexpr std::uint64_t kVerticesPerDraw = zR_GlQuads::kRectanglesPerDraw * 6;
// A frame that takes this long to finish is not waited for any longer.
constexpr GLuint64 kFenceTimeoutNs = 1000000000ull;

// uPixel is one over the viewport size, which is half a pixel because clip space is two units
// wide: at 800 pixels one pixel is 2/800 and the shift is 1/800. The shift is multiplied by p.w so
// that it survives the perspective divide unchanged. The attribute locations must match those set
// up in InitObjects.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uMatrix;
uniform vec2 uPixel;
uniform float uFlipY;
out vec4 vColor;
out vec2 vTexCoord;
void main()
{
    vec4 p = uMatrix * vec4(aPosition, 1.0);
    // Mirror y so that row 0 of a render target is its top row (uFlipY 1;
    // the back buffer's rows count from the bottom, as the window's: -1),
    // move pixel centres by half a pixel, and map depth 0..1 to -1..1.
    gl_Position = vec4(p.x + p.w * uPixel.x, uFlipY * (-p.y + p.w * uPixel.y), 2.0 * p.z - p.w, p.w);
    vColor = aColor;
    vTexCoord = aTexCoord;
}
)";

// ApplyDrawState picks the value of uTextured. In mode 2 the texture's own colour is dropped and
// the alphas are multiplied: a texel alpha of 0.5 with a vertex alpha of 0.5 gives 0.25.
const char* const kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture;
// 0: no texture; 1: the texture times the vertex colour; 2: the vertex
// colour in the texture's alpha (the colour operation "select argument 2").
uniform int uTextured;
out vec4 fragColor;
void main()
{
    if (uTextured == 0) {
        fragColor = vColor;
    } else {
        vec4 texel = texture(uTexture, vTexCoord);
        fragColor = uTextured == 1 ? texel * vColor : vec4(vColor.rgb, texel.a * vColor.a);
    }
}
)";

// A value that is not listed blends as GL_ONE, so the draw still goes ahead.
GLenum BlendFactor(std::uint32_t nBlend)
{
    switch (nBlend) {
    case ZR_DEVBLEND_ZERO:
        return GL_ZERO;
    case ZR_DEVBLEND_ONE:
        return GL_ONE;
    case ZR_DEVBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case ZR_DEVBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case ZR_DEVBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case ZR_DEVBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;
    }
}

// Neither result is a mipmap filter, so sampling needs no more than the texture's first level.
// Values other than linear, ZR_DEVTEXF_NONE among them, become nearest.
GLint FilterOf(std::uint32_t nFilter)
{
    return nFilter == ZR_DEVTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
}

// Modes other than wrap clamp to the edge texel.
GLint AddressOf(std::uint32_t nAddress)
{
    return nAddress == ZR_DEVTADDRESS_WRAP ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

// Row i of a times column j of b. With row vectors the left matrix acts first: if a scales by 2
// and b moves by 5, x = 3 becomes 6 and then 11.
zR_DevMatrix Multiply(const zR_DevMatrix& a, const zR_DevMatrix& b)
{
    zR_DevMatrix c{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float fSum = 0.0f;
            for (int k = 0; k < 4; ++k)
                fSum += a.m[i][k] * b.m[k][j];
            c.m[i][j] = fSum;
        }
    }
    return c;
}

// Shaders and programs have separate log functions of the same signature, so the caller passes the
// one that fits the object. The buffer starts zeroed, which makes an empty log print as an empty
// string; a longer log is cut to 1023 characters and the terminator.
void PrintInfoLog(decltype(zR_GlApi::GetShaderInfoLog) getLog, GLuint nObject, const char* szWhat)
{
    char szLog[1024] = {};
    getLog(nObject, sizeof(szLog), nullptr, szLog);
    ReportPlatformError("%s: %s", szWhat, szLog);
}

// Returns 0 on failure, a name GL does not give to a shader. A shader that is returned belongs to
// the caller, who deletes it after linking.
GLuint CompileShader(const zR_GlApi& gl, GLenum type, const char* szSource)
{
    const GLuint nShader = gl.CreateShader(type);
    gl.ShaderSource(nShader, 1, &szSource, nullptr);
    gl.CompileShader(nShader);
    GLint nOk = 0;
    gl.GetShaderiv(nShader, GL_COMPILE_STATUS, &nOk);
    if (!nOk) {
        PrintInfoLog(gl.GetShaderInfoLog, nShader, "GL shader");
        gl.DeleteShader(nShader);
        return 0;
    }
    return nShader;
}

} // namespace

// Must run before the window is created, because SDL chooses the window's pixel format from these
// attributes; the version and profile then apply when Create makes the context.
void zR_GlDevice::PrepareWindowAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // No depth or stencil bits are asked for: InitObjects turns the depth test off and Clear only
    // touches colour.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// Returns null on any failure. Once the device object exists it owns the context, so an early
// return destroys whatever was built up to then through the destructor.
std::unique_ptr<zR_GlDevice> zR_GlDevice::Create(SDL_Window* pWindow, std::int32_t nWidth, std::int32_t nHeight)
{
    if (!pWindow || nWidth <= 0 || nHeight <= 0)
        return nullptr;
    SDL_GLContext pContext = SDL_GL_CreateContext(pWindow);
    if (!pContext) {
        ReportPlatformError("No OpenGL 3.3 core context: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<zR_GlDevice> pDevice(new zR_GlDevice(pWindow, pContext));
    // InitObjects has to come first, as it loads the GL functions that MakeBackBuffer calls.
    if (!pDevice->InitObjects() || !pDevice->MakeBackBuffer(nWidth, nHeight))
        return nullptr;
    // Both modes wait for the vertical blank; some drivers cannot, and that is fine.
    SDL_GL_SetSwapInterval(1);
    return pDevice;
}

// The GL function pointers are not loaded yet at this point. ResetStates can run here because it
// changes members only and makes no GL call.
zR_GlDevice::zR_GlDevice(SDL_Window* pWindow, void* pContext)
    : m_pShared(std::make_shared<zR_GlShared>()), m_pWindow(pWindow), m_pContext(pContext)
{
    SDL_GL_MakeCurrent(m_pWindow, m_pContext);
    ResetStates();
}

// Copes with a device that was only partly set up: names that are still 0 and fences that are
// still null are skipped.
zR_GlDevice::~zR_GlDevice()
{
    // The device's own references go first, while the context still exists and pDevice is still
    // set, so that resources which end here can still reach GL.
    m_pTarget.reset();
    m_pTexture.reset();
    m_pStream.reset();
    m_pIndices.reset();
    m_pBackBuffer.reset();
    m_pBackBufferTexture.reset();
    const zR_GlApi& gl = m_pShared->gl;
    // InitObjects sets pDevice only after Load has succeeded, so a null here means that the GL
    // pointers may be null and must not be called.
    if (m_pShared->pDevice) {
        for (void*& pFence : m_apFences) {
            if (pFence)
                gl.DeleteSync(static_cast<GLsync>(pFence));
            pFence = nullptr;
        }
        if (m_nQuadIndexBuffer != 0)
            gl.DeleteBuffers(1, &m_nQuadIndexBuffer);
        if (m_nSampler != 0)
            gl.DeleteSamplers(1, &m_nSampler);
        if (m_nVertexBuffer != 0)
            gl.DeleteBuffers(1, &m_nVertexBuffer);
        if (m_nIndexBuffer != 0)
            gl.DeleteBuffers(1, &m_nIndexBuffer);
        if (m_nVertexArray != 0)
            gl.DeleteVertexArrays(1, &m_nVertexArray);
        if (m_nProgram != 0)
            gl.DeleteProgram(m_nProgram);
    }
    // Resources held elsewhere share m_pShared and can outlive the device. The cleared pointer
    // tells them that it is gone, and it is cleared before the context is.
    m_pShared->pDevice = nullptr;
    SDL_GL_MakeCurrent(m_pWindow, nullptr);
    SDL_GL_DeleteContext(m_pContext);
}

// Builds the objects that live as long as the device and leaves the program, vertex array and
// sampler bound, which ApplyDrawState relies on. On failure the names made so far stay in the
// members for the destructor.
bool zR_GlDevice::InitObjects()
{
    zR_GlApi& gl = m_pShared->gl;
    if (!gl.Load()) {
        ReportPlatformError("OpenGL 3.3 core functions are missing");
        return false;
    }
    // Set only once the functions are loaded, since the destructor takes it as leave to call them.
    m_pShared->pDevice = this;

    const GLuint nVertex = CompileShader(gl, GL_VERTEX_SHADER, kVertexShader);
    const GLuint nFragment = CompileShader(gl, GL_FRAGMENT_SHADER, kFragmentShader);
    if (nVertex == 0 || nFragment == 0)
        return false;
    m_nProgram = gl.CreateProgram();
    gl.AttachShader(m_nProgram, nVertex);
    gl.AttachShader(m_nProgram, nFragment);
    gl.LinkProgram(m_nProgram);
    // GL keeps an attached shader until its program is deleted, so these calls only give up the
    // names.
    gl.DeleteShader(nVertex);
    gl.DeleteShader(nFragment);
    GLint nLinked = 0;
    gl.GetProgramiv(m_nProgram, GL_LINK_STATUS, &nLinked);
    if (!nLinked) {
        PrintInfoLog(gl.GetProgramInfoLog, m_nProgram, "GL program");
        return false;
    }
    // Uniform calls act on the current program, so it must be in use before uTexture is set. It
    // stays in use for later draws.
    gl.UseProgram(m_nProgram);
    m_nMatrixLocation = gl.GetUniformLocation(m_nProgram, "uMatrix");
    m_nPixelLocation = gl.GetUniformLocation(m_nProgram, "uPixel");
    m_nTexturedLocation = gl.GetUniformLocation(m_nProgram, "uTextured");
    m_nFlipLocation = gl.GetUniformLocation(m_nProgram, "uFlipY");
    // Texture unit 0, the same unit that the sampler is bound to below and that ApplyDrawState
    // binds textures to.
    gl.Uniform1i(gl.GetUniformLocation(m_nProgram, "uTexture"), 0);

    // The core profile draws only with a vertex array bound. It records the attribute layout and
    // the index buffer binding, so both are set while it is bound.
    gl.GenVertexArrays(1, &m_nVertexArray);
    gl.BindVertexArray(m_nVertexArray);
    gl.GenBuffers(1, &m_nVertexBuffer);
    gl.GenBuffers(1, &m_nIndexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_nVertexBuffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nIndexBuffer);
    // Each VertexAttribPointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment.
    // Draws refill that same buffer object, so the layout is set once and stays valid.
    const GLsizei nStride = sizeof(zR_DevVertex);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, nStride, reinterpret_cast<const void*>(0));
    // The colour dword holds B, G, R, A in memory: GL reads that order itself.
    gl.EnableVertexAttribArray(1);
    // GL_TRUE scales the bytes to 0..1, so 255 arrives in the shader as 1.0; GL accepts GL_BGRA
    // only with this scaling.
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, nStride,
                           reinterpret_cast<const void*>(offsetof(zR_DevVertex, color)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, nStride, reinterpret_cast<const void*>(offsetof(zR_DevVertex, u)));

    // One fixed index list serves all packed quads. It covers kMaxQuadsPerChunk quads, with two
    // bytes to an index, and DrawQuads reuses it from the start by moving the base vertex.
    gl.GenBuffers(1, &m_nQuadIndexBuffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nQuadIndexBuffer);
    const std::vector<std::uint16_t> vQuadIndices = zR_GlQuads::MakeIndices(zR_GlQuads::kMaxQuadsPerChunk);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(vQuadIndices.size() * 2), vQuadIndices.data(),
                  GL_STATIC_DRAW);
    // Puts the streaming index buffer back into the vertex array; DrawQuads restores the same
    // binding after its draws.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nIndexBuffer);

    // A sampler object bound to the unit overrides the texture's own filter and wrap settings, so
    // the device's sampler states apply to whichever texture is bound.
    gl.GenSamplers(1, &m_nSampler);
    gl.BindSampler(0, m_nSampler);
    // The upper limit that CreateTexture and CreateOffscreenPlainSurface pass to their size
    // checks.
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &m_nMaxTextureSize);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    return true;
}

// Changes members only; the values reach GL with the next ApplyDrawState. The render target and
// viewport are not touched here, since MakeBackBuffer sets them.
void zR_GlDevice::ResetStates()
{
    // The defaults of a freshly made or reset Direct3D 9 device.
    auto render = [this](zR_DevRenderState state, std::uint32_t nValue) {
        m_aRenderStates[static_cast<int>(state)] = nValue;
    };
    render(zR_DevRenderState::CullMode, 3);
    render(zR_DevRenderState::Lighting, 1);
    render(zR_DevRenderState::ZEnable, 0);
    render(zR_DevRenderState::ZWriteEnable, 1);
    render(zR_DevRenderState::AlphaBlendEnable, 0);
    render(zR_DevRenderState::BlendOp, ZR_DEVBLENDOP_ADD);
    render(zR_DevRenderState::SrcBlend, ZR_DEVBLEND_ONE);
    render(zR_DevRenderState::DestBlend, ZR_DEVBLEND_ZERO);
    render(zR_DevRenderState::SeparateAlphaBlendEnable, 0);
    render(zR_DevRenderState::SrcBlendAlpha, ZR_DEVBLEND_ONE);
    render(zR_DevRenderState::DestBlendAlpha, ZR_DEVBLEND_ZERO);
    m_aSamplerStates[static_cast<int>(zR_DevSamplerState::AddressU)] = ZR_DEVTADDRESS_WRAP;
    m_aSamplerStates[static_cast<int>(zR_DevSamplerState::AddressV)] = ZR_DEVTADDRESS_WRAP;
    m_aSamplerStates[static_cast<int>(zR_DevSamplerState::MagFilter)] = ZR_DEVTEXF_POINT;
    m_aSamplerStates[static_cast<int>(zR_DevSamplerState::MinFilter)] = ZR_DEVTEXF_POINT;
    m_aSamplerStates[static_cast<int>(zR_DevSamplerState::MipFilter)] = ZR_DEVTEXF_NONE;
    m_aStageStates[static_cast<int>(zR_DevStageState::ColorOp)] = ZR_DEVTOP_MODULATE;
    m_aStageStates[static_cast<int>(zR_DevStageState::ColorArg1)] = ZR_DEVTA_TEXTURE;
    m_aStageStates[static_cast<int>(zR_DevStageState::ColorArg2)] = ZR_DEVTA_DIFFUSE;
    m_aStageStates[static_cast<int>(zR_DevStageState::AlphaOp)] = ZR_DEVTOP_MODULATE;
    m_aStageStates[static_cast<int>(zR_DevStageState::AlphaArg1)] = ZR_DEVTA_TEXTURE;
    m_aStageStates[static_cast<int>(zR_DevStageState::AlphaArg2)] = ZR_DEVTA_DIFFUSE;
    for (zR_DevMatrix& matrix : m_aTransforms)
        matrix = zR_DevMatrix::Identity();
    m_pTexture.reset();
    m_pStream.reset();
    m_nStreamOffset = 0;
    m_nStreamStride = 0;
    m_pIndices.reset();
    m_nFvf = 0;
    m_nSceneDepth = 0;
}

// Makes the back buffer, selects it as the target and resets the viewport to cover it. After a
// failure there is no target at all, which Clear, Draw and Present check for.
bool zR_GlDevice::MakeBackBuffer(std::int32_t nWidth, std::int32_t nHeight)
{
    // The old back buffer is let go before the new one is made, so the device does not hold both
    // at once.
    m_pTarget.reset();
    m_pBackBuffer.reset();
    m_pBackBufferTexture.reset();
    const zR_DevSurfaceDesc desc =
        DevSurfaceDescOf(static_cast<std::uint32_t>(nWidth), static_cast<std::uint32_t>(nHeight),
                         zR_DevFormat::X8R8G8B8, zR_DevPool::Default, ZR_DEVUSAGE_RENDERTARGET);
    // The back buffer belongs to the device: it does not hold a reset back.
    auto pTexture = std::make_shared<zR_GlTexture>(m_pShared, desc, false);
    if (!DevSucceeded(pTexture->Make()))
        return false;
    m_pBackBufferTexture = pTexture;
    m_pBackBuffer = std::make_shared<zR_GlSurface>(m_pShared, pTexture);
    m_pTarget = m_pBackBuffer;
    m_viewport = DevWholeViewport(desc);
    // This decides m_bDirect, which BindTarget reads, so the order of the two calls matters.
    ChooseBackBuffer();
    BindTarget();
    return true;
}

// Drawing straight into the window needs an exact match in pixels, because no scaling happens
// then: a 1280x720 back buffer is direct in a 1280x720 window and goes through the texture in a
// 1920x1080 one. The drawable size is asked for because it can differ from the window size on high
// density displays.
void zR_GlDevice::ChooseBackBuffer()
{
    const auto* pBack = static_cast<const zR_GlTexture*>(m_pBackBufferTexture.get());
    int nWidth = 0;
    int nHeight = 0;
    SDL_GL_GetDrawableSize(m_pWindow, &nWidth, &nHeight);
    m_bDirect = m_bDirectAllowed && pBack && nWidth == pBack->Desc().width && nHeight == pBack->Desc().height;
}

void zR_GlDevice::SetDirectDrawing(bool bAllowed)
{
    m_bDirectAllowed = bAllowed;
    // Within a scene the choice waits for the next Present. Switching at once would leave part of
    // the frame in the texture and part in the window.
    if (m_nSceneDepth == 0) {
        ChooseBackBuffer();
        BindTarget();
    }
}

// Holds for the back buffer in both modes, so the blit in PresentScaled needs no flip and the mode
// can change without affecting the row arithmetic.
bool zR_GlDevice::IsBottomUp(const zR_DevSurfacePtr& surface) const
{
    return surface && surface == m_pBackBuffer;
}

// Gives the row GL expects for a rectangle counted from the top. In a back buffer 600 rows high, a
// rectangle at row 100 that is 200 high starts at 600 - 100 - 200 = 300 from the bottom. Other
// targets store their top row first, so the row passes through.
std::int32_t zR_GlDevice::GlRowOf(std::uint32_t nTop, std::uint32_t nHeight) const
{
    if (!IsBottomUp(m_pTarget))
        return static_cast<GLint>(nTop);
    return m_pTarget->GetDesc().height - static_cast<GLint>(nTop) - static_cast<GLint>(nHeight);
}

// Compares the reference count with the device's own references: one in m_pBackBuffer and a second
// in m_pTarget while it is the target. A caller that kept the surface from GetRenderTarget then
// makes it 3 against 2.
bool zR_GlDevice::IsBackBufferHeldOutside() const
{
    const long nInside = 1 + (m_pTarget == m_pBackBuffer ? 1 : 0);
    return m_pBackBuffer.use_count() > nInside;
}

// Framebuffer 0 is the window, used for direct drawing and when there is no target. GL_FRAMEBUFFER
// sets the read and draw bindings together, so this also undoes the split bindings of
// PresentScaled and GetRenderTargetData.
void zR_GlDevice::BindTarget()
{
    const auto* pTarget = static_cast<const zR_GlSurface*>(m_pTarget.get());
    const bool bWindow = !pTarget || (m_bDirect && m_pTarget == m_pBackBuffer);
    m_pShared->gl.BindFramebuffer(GL_FRAMEBUFFER, bWindow ? 0 : pTarget->GetFramebuffer());
}

int zR_GlDevice::GetLiveDefaultPoolCount() const
{
    return m_pShared->nLiveDefault;
}

// This device does not report itself as lost.
zR_DeviceState zR_GlDevice::TestCooperativeLevel()
{
    return zR_DeviceState::Ok;
}

// The checks come before anything changes, so a refused reset leaves the device as it was. It is
// refused while default pool resources are alive, the back buffer is held by someone else or a
// scene is open. If making the new back buffer fails, the states have already been reset.
bool zR_GlDevice::Reset(bool, std::int32_t nWidth, std::int32_t nHeight)
{
    if (nWidth <= 0 || nHeight <= 0 || m_pShared->nLiveDefault > 0 || IsBackBufferHeldOutside() ||
        m_nSceneDepth > 0)
        return false;
    ResetStates();
    return MakeBackBuffer(nWidth, nHeight);
}

void zR_GlDevice::Present()
{
    // There is no back buffer after a failed MakeBackBuffer, hence nothing to show.
    if (!m_pBackBufferTexture)
        return;
    if (!m_bDirect)
        PresentScaled();
    SDL_GL_SwapWindow(m_pWindow);
    // The fence is placed after the swap, so it covers all of this frame's commands.
    LimitFramesInFlight();
    // The window may have changed its size since the last frame.
    ChooseBackBuffer();
    BindTarget();
}

// Blits the back buffer into the fitted box and leaves black around it. The box counts from the
// top and GL from the bottom: in a window 1000 rows high, a box at row 50 that is 800 high starts
// at 1000 - 50 - 800 = 150.
void zR_GlDevice::PresentScaled()
{
    const zR_GlApi& gl = m_pShared->gl;
    const auto* pBack = static_cast<const zR_GlTexture*>(m_pBackBufferTexture.get());
    int nWindowWidth = 0;
    int nWindowHeight = 0;
    SDL_GL_GetDrawableSize(m_pWindow, &nWindowWidth, &nWindowHeight);
    const zR_DevSurfaceDesc& desc = pBack->Desc();
    const zR_Letterbox box = zR_Letterbox::Fit(nWindowWidth, nWindowHeight, desc.width, desc.height);

    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, pBack->GetFramebuffer());
    // The scissor test would clip both the clear and the blit.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Both count rows from the bottom.
    const GLint nBottom = nWindowHeight - box.nY - box.nHeight;
    // A copy at the same size takes nearest, which keeps the pixels exact; filtering is used only
    // when the size changes.
    const bool bScaled = box.nWidth != desc.width || box.nHeight != desc.height;
    gl.BlitFramebuffer(0, 0, desc.width, desc.height, box.nX, nBottom, box.nX + box.nWidth, nBottom + box.nHeight,
                       GL_COLOR_BUFFER_BIT, bScaled ? GL_LINEAR : GL_NEAREST);
}

// Keeps at most two presented frames waiting on the GPU, which bounds the delay between input and
// picture. The third call finds the first frame's fence in slot 0, waits for it, and leaves the
// fences of frames two and three.
void zR_GlDevice::LimitFramesInFlight()
{
    const zR_GlApi& gl = m_pShared->gl;
    if (m_apFences[0]) {
        const auto fence = static_cast<GLsync>(m_apFences[0]);
        // The flush bit makes sure the fence has been sent to the GPU, without which the wait
        // could run to its timeout. The result is not looked at: after one second the frame goes
        // on anyway.
        gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceTimeoutNs);
        gl.DeleteSync(fence);
    }
    m_apFences[0] = m_apFences[1];
    m_apFences[1] = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// The output is emptied first, so a failed call leaves it null and not with an earlier texture.
zR_DevResult zR_GlDevice::CreateTexture(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t,
                                        std::uint32_t nUsage, zR_DevFormat format, zR_DevPool pool,
                                        zR_DevTexturePtr& texture)
{
    texture.reset();
    zR_DevResult result =
        DevCheckTexture(nWidth, nHeight, nUsage, format, pool, static_cast<std::uint32_t>(m_nMaxTextureSize));
    if (!DevSucceeded(result))
        return result;
    // The last argument is true for default pool textures, which hold a reset back, unlike the
    // device's own back buffer.
    auto pTexture = std::make_shared<zR_GlTexture>(m_pShared, DevSurfaceDescOf(nWidth, nHeight, format, pool, nUsage),
                                                   pool == zR_DevPool::Default);
    result = pTexture->Make();
    // Runs before the result is checked, so the target is bound again after a failed Make as well.
    BindTarget();
    if (!DevSucceeded(result))
        return result;
    texture = pTexture;
    return ZR_DEV_OK;
}

// Draw reads the contents through Bytes() and copies what it needs into the device's one GL vertex
// buffer.
zR_DevResult zR_GlDevice::CreateVertexBuffer(std::uint32_t nBytes, std::uint32_t, std::uint32_t, zR_DevPool pool,
                                             zR_DevBufferPtr& buffer)
{
    buffer.reset();
    const zR_DevResult result = DevCheckVertexBuffer(nBytes);
    if (!DevSucceeded(result))
        return result;
    buffer = std::make_shared<zR_GlBuffer>(m_pShared, pool, nBytes);
    return ZR_DEV_OK;
}

// The contents are read as 16-bit indices by DrawIndexedPrimitive, so the format goes into the
// check.
zR_DevResult zR_GlDevice::CreateIndexBuffer(std::uint32_t nBytes, std::uint32_t, zR_DevFormat format,
                                            zR_DevPool pool, zR_DevBufferPtr& buffer)
{
    buffer.reset();
    const zR_DevResult result = DevCheckIndexBuffer(nBytes, format);
    if (!DevSucceeded(result))
        return result;
    buffer = std::make_shared<zR_GlBuffer>(m_pShared, pool, nBytes);
    return ZR_DEV_OK;
}

// Made from a description without a texture behind it. A system memory surface is what
// GetRenderTargetData needs as its destination.
zR_DevResult zR_GlDevice::CreateOffscreenPlainSurface(std::uint32_t nWidth, std::uint32_t nHeight,
                                                      zR_DevFormat format, zR_DevPool pool,
                                                      zR_DevSurfacePtr& surface)
{
    surface.reset();
    const zR_DevResult result =
        DevCheckOffscreenSurface(nWidth, nHeight, format, pool, static_cast<std::uint32_t>(m_nMaxTextureSize));
    if (!DevSucceeded(result))
        return result;
    surface = std::make_shared<zR_GlSurface>(m_pShared, DevSurfaceDescOf(nWidth, nHeight, format, pool, 0));
    return ZR_DEV_OK;
}

// Hands out a shared reference. While a caller keeps that of the back buffer, Reset is refused.
zR_DevResult zR_GlDevice::GetRenderTarget(std::uint32_t nIndex, zR_DevSurfacePtr& surface)
{
    surface.reset();
    if (nIndex != 0)
        return ZR_DEVERR_INVALIDCALL;
    surface = m_pTarget;
    return ZR_DEV_OK;
}

// A null surface fails the cast and is refused, as is one without a framebuffer to draw into. The
// viewport goes back to the whole target, so a caller's own viewport must be set after this call.
zR_DevResult zR_GlDevice::SetRenderTarget(std::uint32_t nIndex, const zR_DevSurfacePtr& surface)
{
    const auto* pSurface = dynamic_cast<const zR_GlSurface*>(surface.get());
    if (nIndex != 0 || !pSurface || pSurface->GetFramebuffer() == 0)
        return ZR_DEVERR_INVALIDCALL;
    m_pTarget = surface;
    m_viewport = DevWholeViewport(surface->GetDesc());
    BindTarget();
    return ZR_DEV_OK;
}

// Copies a target into a system memory surface of the same size, top row first, whichever way the
// target stores its rows.
zR_DevResult zR_GlDevice::GetRenderTargetData(const zR_DevSurfacePtr& target, const zR_DevSurfacePtr& destination)
{
    const auto* pTarget = dynamic_cast<const zR_GlSurface*>(target.get());
    auto* pDestination = dynamic_cast<zR_GlSurface*>(destination.get());
    const bool bBack = IsBottomUp(target);
    if (!pTarget || !pDestination || pTarget->GetFramebuffer() == 0 || !pDestination->IsSystemMemory())
        return ZR_DEVERR_INVALIDCALL;
    const zR_DevSurfaceDesc source = pTarget->GetDesc();
    const zR_DevSurfaceDesc copy = pDestination->GetDesc();
    if (source.width != copy.width || source.height != copy.height)
        return ZR_DEVERR_INVALIDCALL;
    const zR_GlApi& gl = m_pShared->gl;
    // With direct drawing the pixels are in the window's framebuffer and not in the back buffer's
    // texture.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, bBack && m_bDirect ? 0 : pTarget->GetFramebuffer());
    // Rows are four bytes to a pixel, so an alignment of 4 adds no padding: a width of 3 gives 12
    // bytes. The row arithmetic below depends on that.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<std::uint8_t>& vBytes = pDestination->Bytes();
    gl.ReadPixels(0, 0, source.width, source.height, GL_BGRA, GL_UNSIGNED_BYTE, vBytes.data());
    // The back buffer arrives bottom row first and is turned over in place by swapping rows in
    // pairs. At a height of 5, rows 0 and 4 and then 1 and 3 change places, and the middle row
    // stays.
    if (bBack) {
        const std::size_t nRow = static_cast<std::size_t>(source.width) * 4;
        std::vector<std::uint8_t> vSwap(nRow);
        for (std::int32_t y = 0; y < source.height / 2; ++y) {
            std::uint8_t* pTop = vBytes.data() + nRow * static_cast<std::size_t>(y);
            std::uint8_t* pBottom = vBytes.data() + nRow * static_cast<std::size_t>(source.height - 1 - y);
            std::memcpy(vSwap.data(), pTop, nRow);
            std::memcpy(pTop, pBottom, nRow);
            std::memcpy(pBottom, vSwap.data(), nRow);
        }
    }
    // The fourth byte of this format carries no alpha, so it is set to opaque and not left as
    // whatever blending put there.
    if (source.format == zR_DevFormat::X8R8G8B8) {
        for (std::size_t i = 3; i < vBytes.size(); i += 4)
            vBytes[i] = 0xFF;
    }
    // The read binding was changed above.
    BindTarget();
    return ZR_DEV_OK;
}

// Stored only; ApplyDrawState reads the values at the next draw. The same holds for the sampler,
// stage and transform setters.
zR_DevResult zR_GlDevice::SetRenderState(zR_DevRenderState state, std::uint32_t nValue)
{
    return DevStoreState(m_aRenderStates, state, nValue);
}

zR_DevResult zR_GlDevice::SetSamplerState(std::uint32_t nSampler, zR_DevSamplerState state, std::uint32_t nValue)
{
    // The fragment shader has a single texture, so there is only sampler 0; stage 0 is the only
    // one for the same reason.
    if (nSampler != 0)
        return ZR_DEVERR_INVALIDCALL;
    return DevStoreState(m_aSamplerStates, state, nValue);
}

zR_DevResult zR_GlDevice::SetTextureStageState(std::uint32_t nStage, zR_DevStageState state, std::uint32_t nValue)
{
    if (nStage != 0)
        return ZR_DEVERR_INVALIDCALL;
    return DevStoreState(m_aStageStates, state, nValue);
}

zR_DevResult zR_GlDevice::SetTransform(zR_DevTransform transform, const zR_DevMatrix& matrix)
{
    return DevStoreState(m_aTransforms, transform, matrix);
}

// The rectangle is kept as counted from the top and turned into GL rows at each use, because that
// depends on the target.
zR_DevResult zR_GlDevice::SetViewport(const zR_DevViewport& viewport)
{
    if (!m_pTarget || !DevViewportFits(viewport, m_pTarget->GetDesc()))
        return ZR_DEVERR_INVALIDCALL;
    m_viewport = viewport;
    return ZR_DEV_OK;
}

zR_DevResult zR_GlDevice::Clear(std::uint32_t nFlags, std::uint32_t nColor, float, std::uint32_t)
{
    if (!m_pTarget)
        return ZR_DEVERR_INVALIDCALL;
    // A clear that names other buffers only succeeds without doing anything.
    if ((nFlags & ZR_DEVCLEAR_TARGET) == 0)
        return ZR_DEV_OK;
    const zR_GlApi& gl = m_pShared->gl;
    BindTarget();
    // Only the viewport's rectangle is cleared.
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(static_cast<GLint>(m_viewport.x), GlRowOf(m_viewport.y, m_viewport.height),
               static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));
    // The colour is packed as ARGB: 0xFF804020 gives red 0x80, about 0.502, green 0x40, blue 0x20
    // and alpha 1.0.
    auto channel = [nColor](int nShift) { return static_cast<float>((nColor >> nShift) & 0xFF) / 255.0f; };
    gl.ClearColor(channel(16), channel(8), channel(0), channel(24));
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Left on, the scissor would clip the draws that follow to this viewport.
    gl.Disable(GL_SCISSOR_TEST);
    return ZR_DEV_OK;
}

// Scenes may nest. The depth holds back Reset and a change of direct drawing; the draws themselves
// do not check it.
zR_DevResult zR_GlDevice::BeginScene()
{
    ++m_nSceneDepth;
    return ZR_DEV_OK;
}

zR_DevResult zR_GlDevice::EndScene()
{
    // An EndScene without its BeginScene is refused, which keeps the depth from going below zero.
    if (m_nSceneDepth == 0)
        return ZR_DEVERR_INVALIDCALL;
    --m_nSceneDepth;
    return ZR_DEV_OK;
}

// Null clears the texture. The type is checked here once, which is what lets ApplyDrawState use a
// static_cast; SetStreamSource and SetIndices do the same for the draws.
zR_DevResult zR_GlDevice::SetTexture(std::uint32_t nStage, const zR_DevTexturePtr& texture)
{
    if (nStage != 0 || (texture && !dynamic_cast<const zR_GlTexture*>(texture.get())))
        return ZR_DEVERR_INVALIDCALL;
    m_pTexture = texture;
    return ZR_DEV_OK;
}

zR_DevResult zR_GlDevice::SetStreamSource(std::uint32_t nStream, const zR_DevBufferPtr& buffer,
                                          std::uint32_t nOffset, std::uint32_t nStride)
{
    if (nStream != 0 || (buffer && !dynamic_cast<const zR_GlBuffer*>(buffer.get())))
        return ZR_DEVERR_INVALIDCALL;
    // Offset and stride are taken as they come; Draw checks them against the buffer and the vertex
    // size.
    m_pStream = buffer;
    m_nStreamOffset = nOffset;
    m_nStreamStride = nStride;
    return ZR_DEV_OK;
}

// Any value is stored, but Draw accepts only ZR_DEVFVF_SPRITE.
zR_DevResult zR_GlDevice::SetFVF(std::uint32_t nFvf)
{
    m_nFvf = nFvf;
    return ZR_DEV_OK;
}

zR_DevResult zR_GlDevice::SetIndices(const zR_DevBufferPtr& buffer)
{
    if (buffer && !dynamic_cast<const zR_GlBuffer*>(buffer.get()))
        return ZR_DEVERR_INVALIDCALL;
    m_pIndices = buffer;
    return ZR_DEV_OK;
}

// Sends the recorded state to GL in full before each draw, so it does not matter what an earlier
// call left behind. Draw has made sure of a target; the program and vertex layout come from
// InitObjects.
void zR_GlDevice::ApplyDrawState()
{
    const zR_GlApi& gl = m_pShared->gl;
    auto render = [this](zR_DevRenderState state) { return m_aRenderStates[static_cast<int>(state)]; };
    auto sampler = [this](zR_DevSamplerState state) { return m_aSamplerStates[static_cast<int>(state)]; };

    BindTarget();
    gl.Viewport(static_cast<GLint>(m_viewport.x), GlRowOf(m_viewport.y, m_viewport.height),
                static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));

    if (render(zR_DevRenderState::AlphaBlendEnable) != 0) {
        const GLenum nSource = BlendFactor(render(zR_DevRenderState::SrcBlend));
        const GLenum nDestination = BlendFactor(render(zR_DevRenderState::DestBlend));
        // Without separate alpha blending, alpha uses the factors of the colour.
        GLenum nSourceAlpha = nSource;
        GLenum nDestinationAlpha = nDestination;
        if (render(zR_DevRenderState::SeparateAlphaBlendEnable) != 0) {
            nSourceAlpha = BlendFactor(render(zR_DevRenderState::SrcBlendAlpha));
            nDestinationAlpha = BlendFactor(render(zR_DevRenderState::DestBlendAlpha));
        }
        gl.Enable(GL_BLEND);
        gl.BlendEquation(GL_FUNC_ADD);
        gl.BlendFuncSeparate(nSource, nDestination, nSourceAlpha, nDestinationAlpha);
    } else {
        gl.Disable(GL_BLEND);
    }

    const auto* pTexture = static_cast<const zR_GlTexture*>(m_pTexture.get());
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, pTexture ? pTexture->GetTexture() : 0);
    const bool bFlat = m_aStageStates[static_cast<int>(zR_DevStageState::ColorOp)] == ZR_DEVTOP_SELECTARG2;
    // Having no texture takes precedence over the colour operation. The numbers are the modes of
    // the fragment shader.
    gl.Uniform1i(m_nTexturedLocation, !pTexture ? 0 : bFlat ? 2 : 1);
    // The sign has to agree with GlRowOf, or the picture and its viewport would be mirrored
    // against each other.
    gl.Uniform1f(m_nFlipLocation, IsBottomUp(m_pTarget) ? -1.0f : 1.0f);
    gl.SamplerParameteri(m_nSampler, GL_TEXTURE_MAG_FILTER, FilterOf(sampler(zR_DevSamplerState::MagFilter)));
    gl.SamplerParameteri(m_nSampler, GL_TEXTURE_MIN_FILTER, FilterOf(sampler(zR_DevSamplerState::MinFilter)));
    gl.SamplerParameteri(m_nSampler, GL_TEXTURE_WRAP_S, AddressOf(sampler(zR_DevSamplerState::AddressU)));
    gl.SamplerParameteri(m_nSampler, GL_TEXTURE_WRAP_T, AddressOf(sampler(zR_DevSamplerState::AddressV)));

    // World acts first, then view, then projection, as the row vector order of Multiply demands.
    const zR_DevMatrix matrix =
        Multiply(Multiply(m_aTransforms[static_cast<int>(zR_DevTransform::World)],
                          m_aTransforms[static_cast<int>(zR_DevTransform::View)]),
                 m_aTransforms[static_cast<int>(zR_DevTransform::Projection)]);
    // Stored by rows for row vectors, read by GL as columns: that is the transpose
    // a column-vector shader needs.
    gl.UniformMatrix4fv(m_nMatrixLocation, 1, GL_FALSE, &matrix.m[0][0]);
    // An empty viewport gives no shift and avoids a division by zero.
    gl.Uniform2f(m_nPixelLocation, m_viewport.width ? 1.0f / static_cast<float>(m_viewport.width) : 0.0f,
                 m_viewport.height ? 1.0f / static_cast<float>(m_viewport.height) : 0.0f);
}

// Common path of both draw calls; pIndices is null for a draw without indices, and nFirstVertex is
// used only then. All checks come before the first GL call, so a refused draw leaves GL as it was.
zR_DevResult zR_GlDevice::Draw(zR_DevPrimitive type, std::uint32_t nPrimitiveCount, std::uint32_t nFirstVertex,
                               const std::uint16_t* pIndices, std::int32_t nBaseVertex)
{
    const auto* pStream = static_cast<const zR_GlBuffer*>(m_pStream.get());
    if (!m_pTarget || !pStream || m_nFvf != ZR_DEVFVF_SPRITE || m_nStreamStride != sizeof(zR_DevVertex) || nPrimitiveCount == 0)
        return ZR_DEVERR_INVALIDCALL;
    const bool bLines = type == zR_DevPrimitive::LineStrip;
    // A strip of n lines has n + 1 vertices and n triangles have 3n. The ull constants widen the
    // sum to 64 bits, so a huge count cannot wrap and slip past the range checks.
    const std::uint64_t nCount = bLines ? nPrimitiveCount + 1ull : nPrimitiveCount * 3ull;
    const std::vector<std::uint8_t>& vVertices = pStream->Bytes();
    // Keeps the unsigned subtraction below from wrapping. An incomplete vertex at the end of the
    // buffer is not counted.
    if (m_nStreamOffset > vVertices.size())
        return ZR_DEVERR_INVALIDCALL;
    const std::uint64_t nVertexCount = (vVertices.size() - m_nStreamOffset) / sizeof(zR_DevVertex);
    const auto* pStreamVertices = reinterpret_cast<const zR_DevVertex*>(vVertices.data() + m_nStreamOffset);

    // Only the vertices the draw reads go to GL.
    std::uint64_t nFirst = nFirstVertex;
    std::uint64_t nUsed = nCount;
    if (pIndices) {
        // Finds the lowest and highest vertex used and refuses an index outside the buffer. With
        // base 100 and indices 4, 5 and 6 the range is 104 to 106, so nFirst is 104 and nUsed is
        // 3. The count is at least one here, so nLow gets a real value.
        std::int64_t nLow = INT64_MAX;
        std::int64_t nHigh = -1;
        for (std::uint64_t i = 0; i < nCount; ++i) {
            const std::int64_t nVertex = static_cast<std::int64_t>(pIndices[i]) + nBaseVertex;
            if (nVertex < 0 || static_cast<std::uint64_t>(nVertex) >= nVertexCount)
                return ZR_DEVERR_INVALIDCALL;
            nLow = std::min(nLow, nVertex);
            nHigh = std::max(nHigh, nVertex);
        }
        nFirst = static_cast<std::uint64_t>(nLow);
        nUsed = static_cast<std::uint64_t>(nHigh - nLow + 1);
    } else if (nFirst + nCount > nVertexCount) {
        return ZR_DEVERR_INVALIDCALL;
    }

    const zR_GlApi& gl = m_pShared->gl;
    ApplyDrawState();
    gl.BindVertexArray(m_nVertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_nVertexBuffer);
    const GLenum nMode = bLines ? GL_LINE_STRIP : GL_TRIANGLES;
    // Six vertices to a rectangle can often be packed into four. When Pack declines, the vertices
    // are uploaded as they are.
    if (!pIndices && !bLines && zR_GlQuads::Pack(pStreamVertices + nFirst, nCount, m_vPacked)) {
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vPacked.size() * sizeof(zR_DevVertex)),
                      m_vPacked.data(), GL_STREAM_DRAW);
        DrawQuads(nCount / 6);
        return ZR_DEV_OK;
    }
    // Replacing the whole store for each draw lets the driver hand out fresh memory without
    // waiting for earlier draws that still read the old one.
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nUsed * sizeof(zR_DevVertex)), pStreamVertices + nFirst,
                  GL_STREAM_DRAW);
    if (!pIndices) {
        // The upload began at nFirst, so the draw counts from vertex 0.
        DrawSplit(nMode, nCount);
        return ZR_DEV_OK;
    }
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nIndexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(nCount * 2), pIndices, GL_STREAM_DRAW);
    // The uploaded range starts at nFirst, so the base moves back by as much: base 100 with nFirst
    // 104 gives -4, and index 4 reads uploaded vertex 0.
    gl.DrawElementsBaseVertex(nMode, static_cast<GLsizei>(nCount), GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLint>(nBaseVertex - static_cast<std::int64_t>(nFirst)));
    return ZR_DEV_OK;
}

// Draws the quads that Pack left in m_vPacked, split as PlanDraws decides. Each draw reads the
// fixed index list from its start, and the base vertex selects the quads: one that begins at quad
// 10 has base vertex 40. A draw must not hold more quads than that list covers.
void zR_GlDevice::DrawQuads(std::size_t nQuads)
{
    const zR_GlApi& gl = m_pShared->gl;
    zR_GlQuads::PlanDraws(m_vPacked.data(), nQuads, m_vQuadDraws);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nQuadIndexBuffer);
    for (const zR_GlQuads::QuadDraw& draw : m_vQuadDraws)
        gl.DrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(draw.nCount * 6), GL_UNSIGNED_SHORT, nullptr,
                                  static_cast<GLint>(draw.nFirst * 4));
    // The index buffer binding belongs to the vertex array and would otherwise stay on the fixed
    // list.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nIndexBuffer);
}

// The step is a multiple of six vertices, so no triangle, and no rectangle made of two, is cut in
// half. The last draw takes what remains.
void zR_GlDevice::DrawSplit(std::uint32_t nMode, std::uint64_t nCount)
{
    const zR_GlApi& gl = m_pShared->gl;
    // A line strip is one primitive and is drawn whole.
    const std::uint64_t nStep = nMode == GL_TRIANGLES ? kVerticesPerDraw : nCount;
    for (std::uint64_t nDone = 0; nDone < nCount; nDone += nStep)
        gl.DrawArrays(nMode, static_cast<GLint>(nDone), static_cast<GLsizei>(std::min(nStep, nCount - nDone)));
}

zR_DevResult zR_GlDevice::DrawPrimitive(zR_DevPrimitive type, std::uint32_t nStartVertex,
                                        std::uint32_t nPrimitiveCount)
{
    return Draw(type, nPrimitiveCount, nStartVertex, nullptr, 0);
}

// The two unnamed arguments are not needed, because Draw works out the vertex range from the
// indices themselves.
zR_DevResult zR_GlDevice::DrawIndexedPrimitive(zR_DevPrimitive type, std::int32_t nBaseVertex, std::uint32_t,
                                               std::uint32_t, std::uint32_t nStartIndex,
                                               std::uint32_t nPrimitiveCount)
{
    const auto* pIndices = static_cast<const zR_GlBuffer*>(m_pIndices.get());
    if (!pIndices || type != zR_DevPrimitive::TriangleList)
        return ZR_DEVERR_INVALIDCALL;
    // End of the range in bytes, at two bytes to an index: start 6 with 2 triangles gives (6 + 6)
    // * 2 = 24. It is computed in 64 bits so that large arguments cannot wrap.
    const std::uint64_t nEnd = (static_cast<std::uint64_t>(nStartIndex) + nPrimitiveCount * 3ull) * 2;
    if (nEnd > pIndices->Bytes().size())
        return ZR_DEVERR_INVALIDCALL;
    // Points into the buffer's own bytes, which m_pIndices keeps alive during the draw.
    const auto* pFirst = reinterpret_cast<const std::uint16_t*>(pIndices->Bytes().data()) + nStartIndex;
    return Draw(type, nPrimitiveCount, 0, pFirst, nBaseVertex);
}
