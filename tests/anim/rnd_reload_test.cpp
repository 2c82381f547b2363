// A curve-driven player that reads a second definition: the run state of the
// first must not survive into the second (it pointed into the old emitters).
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>

#include "anim/complex/complex_anim_res.h"
#include "anim/particles/part_sys_rnd.h"
#include "support/particle_support.h"

namespace {

using namespace particle_test;

// Two functions each track the same object with its own "ps": the object's
// player reads both, and the warm-up of the second one used to reset
// emitters of the first block after it was freed.
TEST(RndReload, TwoFunctionsWithAParticleTrackOfOneObject)
{
    FixedRandom random;
    const char* const szXml = R"(<animation><objs><obj name="fx"><ps/></obj></objs><funcs>
        <func name="a"><obj name="fx"><ps ver="1.3"><emit name="e" playing="1" lifetime="1" preprocess_time="0.2">
            <part_count><p t="0" v="4"/></part_count><part_lifetime><p t="0" v="9"/></part_lifetime>
        </emit></ps></obj></func>
        <func name="b"><obj name="fx"><ps ver="1.3"><emit name="f" playing="1" lifetime="1" preprocess_time="0.2">
            <part_count><p t="0" v="4"/></part_count><part_lifetime><p t="0" v="9"/></part_lifetime>
        </emit><emit name="g" playing="1" lifetime="1" preprocess_time="0.1"/></ps></obj></func>
    </funcs></animation>)";
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(szXml), tinyxml2::XML_SUCCESS);
    auto pRes = std::make_unique<zR_ComplexAnimRes>();
    ASSERT_TRUE(pRes->LoadXml(&document));
    const zR_PartSysImpl_Rnd* pSystem = pRes->FindObjectByName("fx", true)->m_pParticleSystem.get();
    ASSERT_NE(pSystem, nullptr);
    ASSERT_EQ(pSystem->GetEmitters().size(), 3u);
    // Every listed emitter lives in today's block.
    const SEmitter* pBegin = pSystem->GetEmitters().data();
    for (const SEmitter* pActive : pSystem->GetActive()) {
        EXPECT_GE(pActive, pBegin);
        EXPECT_LT(pActive, pBegin + pSystem->GetEmitters().size());
    }
    EXPECT_FALSE(pSystem->GetActive().empty());
}

TEST(RndReload, ASecondXmlLoadStartsFromItsOwnWarmUp)
{
    FixedRandom random;
    const std::string sEffect = R"(<ps type="rnd" ver="1.3"><emit name="e" playing="1" lifetime="1" preprocess_time="0.5">
        <part_count><p t="0" v="6"/></part_count><part_lifetime><p t="0" v="9"/></part_lifetime>
        </emit></ps>)";
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(sEffect.c_str()), tinyxml2::XML_SUCCESS);
    auto pSystem = std::make_unique<zR_PartSysImpl_Rnd>(false);
    pSystem->LoadXml(document.FirstChildElement("ps"));
    RunFrames(*pSystem, 30);
    pSystem->LoadXml(document.FirstChildElement("ps"));
    ASSERT_EQ(pSystem->GetEmitters().size(), 2u);
    const SEmitter* pBegin = pSystem->GetEmitters().data();
    for (const auto& pSnapshot : pSystem->GetSnapshots()) {
        EXPECT_GE(pSnapshot->pEmitter, pBegin);
        EXPECT_LT(pSnapshot->pEmitter, pBegin + 2);
    }
    for (const SEmitter* pActive : pSystem->GetActive()) {
        EXPECT_GE(pActive, pBegin);
        EXPECT_LT(pActive, pBegin + 2);
    }
    RunFrames(*pSystem, 30);
    EXPECT_GT(pSystem->GetParticleCount(), 0);
}

} // namespace
