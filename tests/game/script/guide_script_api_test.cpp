// The strategy guide read from its XML document into nested tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_script_api_support.h"
#include "support/log_support.h"

namespace {

using Texts = std::vector<std::string>;

class GuideScriptApiTest : public GameScriptApiTest {
protected:
    // The guide's table as Capture describes it.
    std::string Guide(const std::string& sXml)
    {
        file_test::WriteHostFile(m_sandbox.Assets() / "guide.xml", sXml);
        const Texts vCaptured = Eval("Capture(GetStrategyGuide('assets/guide.xml'))");
        return vCaptured.size() == 1 ? vCaptured[0] : "no single capture";
    }
};

TEST_F(GuideScriptApiTest, ContentsAndTwoChaptersOfTwoPages)
{
    const std::string sGuide = Guide(R"(<?xml version="1.0"?>
<xml>
  <toc>
    <h2>Contents</h2>
    <ul><li>Arrival</li><li>The door</li><li>Home</li></ul>
  </toc>
  <guide>
    <chapter>
      <h2>Arrival</h2>
      <page>
        <img position="2" src="assets/guide/hall.png"/>
        <ul><li>one</li><li>two</li><li>three</li></ul>
      </page>
      <page><ul><li>alone</li></ul></page>
    </chapter>
    <chapter>
      <h2>Draft</h2>
      <h2>The door</h2>
      <page><img src="assets/guide/key.png"/><img position="1" src="a.png"/></page>
      <page><ul><li>first</li><li>last</li><br/></ul><ul><li>kept</li></ul></page>
    </chapter>
  </guide>
</xml>)");
    EXPECT_EQ(sGuide,
              "[{chapters=["
              "{header=str:Arrival,pages=["
              "{images=[{position=int:2,src=str:assets/guide/hall.png}],text=str:one&nl&two&nl&three},"
              "{images={},text=str:alone}]},"
              "{header=str:The door,pages=["
              "{images=[{position=int:0,src=str:assets/guide/key.png},{position=int:1,src=str:a.png}]},"
              "{images={},text=str:kept}]}],"
              "toc={chapters=[str:Arrival,str:The door,str:Home],header=str:Contents}}]");
    EXPECT_EQ(Eval("Capture(math.type(GetStrategyGuide('assets/guide.xml').chapters[1].pages[1].images[1].position))"),
              Texts{"[str:integer]"});
}

TEST_F(GuideScriptApiTest, AListEndingInAnotherElementKeepsATrailingSeparator)
{
    EXPECT_EQ(Guide("<xml><toc/><guide><chapter><page><ul><li>a</li><li></li><br/></ul></page></chapter></guide>"
                    "</xml>"),
              "[{chapters=[{pages=[{images={},text=str:a&nl&&nl&}]}],toc={}}]");
}

TEST_F(GuideScriptApiTest, PartsAreFoundOnlyInTheirPlace)
{
    struct Case {
        const char* szXml;
        const char* szGuide;
    };
    const std::vector<Case> cases = {
        // No contents first: the guide in second place still counts.
        {"<xml><intro/><guide><chapter><h2>A</h2></chapter></guide></xml>",
         "[{chapters=[{header=str:A,pages={}}],toc={}}]"},
        // Swapped parts count for nothing.
        {"<xml><guide><chapter/></guide><toc><h2>T</h2></toc></xml>", "[{chapters={},toc={}}]"},
        {"<xml><toc><h2>T</h2><ul><li>x</li></ul><ul><li>y</li></ul><p>z</p></toc></xml>",
         "[{chapters={},toc={chapters=[str:y],header=str:T}}]"},
        {"<document><toc><h2>T</h2></toc></document>", "[{chapters={},toc={}}]"},
        {"<xml><toc><h2>T</h2></toc>", "[{chapters={},toc={}}]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Guide(c.szXml), c.szGuide) << c.szXml;
}

TEST_F(GuideScriptApiTest, AMissingGuideIsNilWithOneLine)
{
    LogCapture log;
    EXPECT_EQ(Eval("Capture(GetStrategyGuide('assets/none.xml') == nil)"), Texts{"[bool:true]"});
    EXPECT_EQ(log.Lines(), Texts{"Error: file not found assets/none.xml."});
}

} // namespace
