// A grid file from arbitrary bytes, played, bent and drawn: frames with any
// vertex counts, triangles naming any vertices, and script calls with the
// frame and vertex numbers the input gives.
#include <cstddef>
#include <cstdint>

#include "core/data/data_table.h"
#include "core/engine/frame_time.h"
#include "core/maths/draw_state.h"
#include "core/res_hub.h"
#include "scene/objects/grid.h"
#include "scene/render/render_impl.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/texture_impl.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzFiles& files = FuzzFiles::Get();
    FuzzBytes bytes(pData, nSize);
    const int nFrame = bytes.SignedByte() * 1000003;
    const int nVertex = bytes.SignedByte();
    const float fStep = static_cast<float>(bytes.Byte()) / 64.0f;
    files.Put("assets/g.xml", bytes.Rest(), bytes.RestSize());

    // A new cache each time, so that the file is read again.
    zR_ResHub resources;
    zR_Texture_Impl::RegisterKind(resources);
    zR_FrameTexture::RegisterKind(resources);
    zR_Render_Impl render(files.Device());
    render.Init(FuzzFiles::kWidth, FuzzFiles::kHeight);
    zR_Grid grid("g");
    zR_DataTable properties;
    properties.SetString("res", "assets/g");
    grid.Load(properties);
    grid.LoadGraphicTree();
    grid.Play(zR_DataScriptFunction());
    for (int i = 0; i < 4; ++i) {
        grid.Process(zR_FrameTime(fStep, fStep, 0.0f));
        render.BeginFrame();
        render.BeginDraw();
        grid.Draw(&render, zR_DrawState());
        render.EndDraw();
        render.EndFrame();
        if (i == 1) {
            zR_DataTable vertex;
            vertex.SetFloat("pos_x", 3.0f);
            vertex.SetFloat("tv", 0.5f);
            grid.SetVertex(nFrame, nVertex, vertex);
            grid.SetImage(nFrame, std::nullopt);
        }
    }
    files.Device().ClearCalls();
    return 0;
}
