// A player that reads, holds and draws nothing: the base of the test players
// that override only the calls they record or answer.
#pragma once

#include "anim/animation/anim_impl.h"

namespace anim_test {

class EmptyAnimPlayer : public zR_AnimImpl {
public:
    bool LoadBinary(zR_ByteReader*) override { return false; }
    void LoadXml(const tinyxml2::XMLElement*) override {}
    void LoadResources() override {}
    void ReleaseResources() override {}
    void Update(const zR_FrameTime&) override {}
    void Draw(zR_Render*, const zR_DrawState&) override {}
};

} // namespace anim_test
