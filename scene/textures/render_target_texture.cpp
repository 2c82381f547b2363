/*
 * Every target puts itself on one shared list when constructed and takes itself off when
 * destroyed, so a single pass can drop all their device textures before a reset.
 */
#include "scene/textures/render_target_texture.h"

#include <algorithm>
#include <vector>

namespace {

// Main thread only, so unlocked; in construction order.
std::vector<zR_RenderTargetTexture_Impl*>& Targets()
{
    static std::vector<zR_RenderTargetTexture_Impl*> s_vTargets;
    return s_vTargets;
}

} // namespace

void zR_RenderTargetTexture_Impl::ReleaseDeviceTextures()
{
    for (zR_RenderTargetTexture_Impl* pTarget : Targets())
        pTarget->ReleaseDeviceTexture();
}

std::size_t zR_RenderTargetTexture_Impl::GetLiveCount()
{
    return Targets().size();
}

zR_RenderTargetTexture_Impl::zR_RenderTargetTexture_Impl()
{
    Targets().push_back(this);
}

zR_RenderTargetTexture_Impl::~zR_RenderTargetTexture_Impl()
{
    std::vector<zR_RenderTargetTexture_Impl*>& vTargets = Targets();
    const auto it = std::find(vTargets.begin(), vTargets.end(), this);
    if (it != vTargets.end())
        vTargets.erase(it);
}

bool zR_RenderTargetTexture_Impl::Create(int nWidth, int nHeight, const float*)
{
    if (!CreateRenderTarget(nWidth, nHeight))
        return false;
    // The arguments cannot serve as the sizes, because CreateRenderTarget takes them by value and
    // rounds odd sides up: asking for 101 x 50 makes a picture of 102 x 50.
    TakeHolderSizes();
    return true;
}

bool zR_RenderTargetTexture_Impl::CreateFromPixels(const std::uint8_t*, int, int)
{
    return false;
}
