/*
 * Covers the data node that holds a script: when it counts as empty, how copies share the script,
 * and how a call reaches the installed host. Fakes stand in for both script and host, counting
 * releases and recording calls.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/data/data_tree.h"
#include "support/data_support.h"

using data_test::FakeScript;
using data_test::FakeScriptHost;

TEST(DataScriptFunction, EmptyWithoutAValidScript)
{
    zR_DataScriptFunction none;
    EXPECT_EQ(none.GetType(), Data_ScriptFunction);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetScript(), nullptr);
    EXPECT_EQ(none.GetString(), "");

    // A script that names nothing (a failed compile) still keeps its text.
    zR_DataScriptFunction invalid(std::make_shared<FakeScript>("Broken(", nullptr, true));
    EXPECT_TRUE(invalid.IsEmpty());
    EXPECT_EQ(invalid.GetString(), "Broken(");

    zR_DataScriptFunction valid(std::make_shared<FakeScript>("PlayIntro()"));
    EXPECT_FALSE(valid.IsEmpty());
    EXPECT_EQ(valid.GetString(), "PlayIntro()");
}

TEST(DataScriptFunction, CopiesShareOneScriptReleasedOnce)
{
    int nReleases = 0;
    auto* pFirst = new zR_DataScriptFunction(std::make_shared<FakeScript>("A()", &nReleases));
    zR_DataScriptFunction copy(*pFirst);
    zR_DataScriptFunction assigned;
    assigned = *pFirst;
    std::unique_ptr<zR_Data> pClone(pFirst->Clone());

    EXPECT_EQ(copy.GetScript(), pFirst->GetScript());
    EXPECT_EQ(assigned.GetScript(), pFirst->GetScript());
    EXPECT_EQ(static_cast<zR_DataScriptFunction*>(pClone.get())->GetScript(), pFirst->GetScript());
    // Four function objects hold the script; the fifth owner is the pointer that GetScript returns
    // for this very check.
    EXPECT_EQ(pFirst->GetScript().use_count(), 5);

    delete pFirst;
    copy = zR_DataScriptFunction();
    // copy is already empty here, so this drops another owner and leaves the clone as the last
    // one.
    assigned = copy;
    EXPECT_EQ(nReleases, 0);
    pClone.reset();
    EXPECT_EQ(nReleases, 1);
}

TEST(DataScriptFunction, CallsGoThroughTheInstalledHost)
{
    zR_DataScriptFunction function(std::make_shared<FakeScript>("Go()"));
    zR_DataArray args;
    args.AddString("Event_X");
    args.AddTable();

    // With no host installed a valid function answers false instead of failing harder.
    EXPECT_FALSE(function.Call(&args));
    {
        // The host installs itself for this scope only; the checks on GetHost here and after the
        // block pin both ends.
        FakeScriptHost host;
        EXPECT_EQ(zR_ScriptInterface::GetHost(), &host);
        EXPECT_TRUE(function.Call(&args));
        EXPECT_TRUE(function.Call());
        // An empty function never reaches the host.
        EXPECT_FALSE(zR_DataScriptFunction().Call(&args));
        ASSERT_EQ(host.m_vCalls.size(), 2u);
        EXPECT_EQ(host.m_vCalls[0].sSource, "Go()");
        EXPECT_EQ(host.m_vCalls[0].nArgs, 2u);
        // A call without arguments arrives as zero arguments.
        EXPECT_EQ(host.m_vCalls[1].nArgs, 0u);
    }
    EXPECT_EQ(zR_ScriptInterface::GetHost(), nullptr);
}
