/*
 * Exercises the script functions for messages, modules, string tables, configuration and files,
 * comparing captured values and log lines with exact texts. The message tests pair script
 * subscribers with native listeners on m_mediator and check that sender, subscribers and listeners
 * keep separate tables. One test sends the same messages twice, without and with a native
 * listener, and compares what the scripts saw and what was logged. The module, string and file
 * tests write small files into the sandbox first, because the script calls then read them by path.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/formats/config.h"
#include "core/formats/string_table.h"
#include "core/messages/listener_base.h"
#include "core/messages/mediator.h"
#include "core/messages/message_id.h"
#include "support/game_state_support.h"
#include "support/log_support.h"
#include "support/script_api_support.h"

namespace {

using Texts = std::vector<std::string>;

// Answers every message it hears by writing "result" into the payload.
class Answerer : public zR_Listener {
public:
    void OnMessage(const zR_MessageId&, zR_DataTable* pTable) override
    {
        if (pTable) {
            // Describes the payload before changing it, so m_vHeard shows the table as it arrived.
            // Overwriting a with 99 then lets a test tell the answer from the sender's table.
            m_vHeard.push_back(DescribeData(pTable));
            pTable->SetString("result", "done");
            pTable->SetInt("a", 99);
        }
    }
    std::vector<std::string> m_vHeard;
};

TEST_F(ScriptApiTest, SendHandsListenersACopyAndReturnsTheirAnswers)
{
    Answerer answerer;
    m_mediator.Subscribe(m_mediator.GetMessageId("Request_Test_Answer"), &answerer);
    EXPECT_EQ(Eval("local t = {a = 1} local r = zr.msg.Send('Request_Test_Answer', t) Capture(t.a, r.a, r.result, r "
                   "~= t)"),
              Texts{"[int:1,int:99,str:done,bool:true]"});
    EXPECT_EQ(answerer.m_vHeard, Texts{"{a=int:1}"});
    // A list, a number and no argument at all each reach the listener as an empty table rather
    // than null; a null payload would leave no entry in m_vHeard.
    Run("SendMessage('Request_Test_Answer', {1, 2}) MsgSend('Request_Test_Answer', 5) MsgSend('Request_Test_Answer')");
    EXPECT_EQ(answerer.m_vHeard, (Texts{"{a=int:1}", "{}", "{}", "{}"}));

    // Without a listener the answer is an empty table. After the send the name has a message id,
    // and the script can read it as a global that holds the name as text.
    EXPECT_EQ(Eval("Capture(MsgSend('Event_Nobody_Listens'))"), Texts{"[{}]"});
    EXPECT_NE(FindMessageId("Event_Nobody_Listens"), nullptr);
    EXPECT_EQ(Eval("Capture(Event_Nobody_Listens)"), Texts{"[str:Event_Nobody_Listens]"});
}

// The listeners answer into the call's own conversion of the script's table,
// which the next call of the same shape converts into again: each send must
// start from the sender's table alone, whoever hears it first.
TEST_F(ScriptApiTest, RepeatedSendsStartFromTheSendersTable)
{
    // Edit changes its table after capturing it. Its a = 5 must not reach the listener or the
    // sender, and its extra must not reach the answer, so r.extra is null.
    Run("function Edit(name, t) Capture(t.a, t.result) t.a = 5 t.extra = 1 end "
        "MsgSubscribe('Request_Test_Answer', Edit)");
    Answerer answerer;
    m_mediator.Subscribe(m_mediator.GetMessageId("Request_Test_Answer"), &answerer);
    const std::string sSend = "local t = {a = 1} local r = MsgSend('Request_Test_Answer', t) "
                              "Capture(t.a, t.result, r.a, r.result, r.extra) ";
    // The two sends alternate, one with a alone and one with a and result. A 'done' or a 5 left
    // over from an earlier round would show up as a wrong first capture in the next.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Eval(sSend), (Texts{"[int:1,null]", "[int:1,null,int:99,str:done,null]"})) << i;
        EXPECT_EQ(Eval("MsgSend('Request_Test_Answer', {a = 2, result = 'asked'})"),
                  Texts{"[int:2,str:asked]"})
            << i;
    }
    EXPECT_EQ(answerer.m_vHeard, (Texts{"{a=int:1}", "{a=int:2,result=str:asked}", "{a=int:1}",
                                        "{a=int:2,result=str:asked}", "{a=int:1}", "{a=int:2,result=str:asked}"}));
    Run("MsgUnsubscribe('Request_Test_Answer', Edit)");
    EXPECT_EQ(Eval(sSend), (Texts{"[int:1,null,int:99,str:done,null]"}));
}

TEST_F(ScriptApiTest, SubscribeOnceAndUnsubscribe)
{
    // On is subscribed twice, and the third subscription passes a text instead of a function. The
    // single capture from On shows that the duplicate is not called again and that the text is not
    // run.
    Run("function On(name, t) Capture(name, t.n) t.n = 100 end "
        "MsgSubscribe('Event_Ping', On) MsgSubscribe('Event_Ping', On) MsgSubscribe('Event_Ping', 'Capture(2)')");
    EXPECT_EQ(Eval("local t = {n = 1} MsgSend('Event_Ping', t) Capture(t.n)"),
              (Texts{"[str:Event_Ping,int:1]", "[int:1]"}));
    // One unsubscribe is enough although On was subscribed twice.
    EXPECT_EQ(Eval("MsgUnsubscribe('Event_Ping', On) MsgSend('Event_Ping', {n = 2})"), Texts{});
}

// Hears everything and does nothing: its presence sends a message the
// general way, through a data tree.
class Bystander : public zR_Listener {
public:
    void OnMessage(const zR_MessageId&, zR_DataTable*) override {}
};

// A send whose subscribers are all script functions and whose table is plain
// is made without a data tree; what every subscriber and the sender get must
// be what the tree gives them, down to number kinds, texts cut at a NUL and
// the order pairs() walks the tables in. Each case runs once that way and
// once with a native bystander subscribed, which takes the general way.
TEST_F(ScriptApiTest, SendsWithoutATreeMatchTheGeneralWay)
{
    // One scenario: szSetup subscribes and szSend does the sending. The number case sits at limits
    // where a conversion would show, such as 16777217, which a 32-bit float cannot hold, or
    // -2147483649, one below the smallest 32-bit integer.
    struct Case {
        const char* szWhat;
        const char* szSetup;
        const char* szSend;
    };
    // N is the message name; Listen records what a subscriber gets.
    const Case kCases[] = {
        {"one key", "MsgSubscribe(N, Listen)", "Send({n = 1})"},
        {"no table", "MsgSubscribe(N, Listen)", "Send() Send(5) Send('text') Send(print)"},
        {"empty", "MsgSubscribe(N, Listen)", "Send({})"},
        {"key order", "MsgSubscribe(N, Listen)",
         "Send({b = 1, a = 2, c = 3, aa = 4, ab = 5, z = true, y = false, x = 'text', B = 6, ['\xc3\xa9'] = 7, "
         "[''] = 8})"},
        {"numbers", "MsgSubscribe(N, Listen)",
         "Send({i = 2^31, j = -2^31, k = 2^53 + 1, l = math.maxinteger, m = math.mininteger, f = 0.1, g = 1e-40, "
         "h = 1e39, n = -0.0, p = 0/0, q = 1/0, r = -1/0, s = 3.5, t = 16777217, u = 1e10, v = -7, w = 0.7, "
         "x = 2147483647, y = -2147483649, z = 1.0, a = 16777216, b = -16777216, c = 16777218, d = -16777217})"},
        {"texts with a NUL", "MsgSubscribe(N, Listen)", "Send({s = 'a\\0b', t = '\\0'}) Send({['a\\0b'] = 1})"},
        {"not plain", "MsgSubscribe(N, Listen)",
         "Send({1, 2, 3}) Send({a = 1, [2] = 'two'}) Send({[true] = 1, a = 2}) Send({t = {x = 1}}) "
         "Send({f = print}) Send({co = coroutine.create(print)})"},
        {"many keys", "MsgSubscribe(N, Listen)",
         "local t = {} for i = 1, 40 do t['k' .. i] = i end Send(t) "
         "local u = {} for i = 1, 32 do u['k' .. i] = i end Send(u)"},
        {"each subscriber has its own table",
         "MsgSubscribe(N, function(n, t) t.a = 9 t.extra = 1 Listen(n, t) end) MsgSubscribe(N, Listen)",
         "Send({a = 1})"},
        {"the table as it was at the send",
         "MsgSubscribe(N, function(n, t) sent.a = 99 sent.b = 1 end) MsgSubscribe(N, Listen)",
         "sent = {a = 1} Send(sent) heard = heard .. Describe(sent)"},
        {"a subscriber removed during the send is still called",
         "function First(n, t) heard = heard .. 'first;' MsgUnsubscribe(n, Second) end "
         "function Second(n, t) heard = heard .. 'second;' end MsgSubscribe(N, First) MsgSubscribe(N, Second)",
         "Send({}) Send({})"},
        {"one added during the send counts from the next",
         "function Late(n, t) heard = heard .. 'late;' end "
         "MsgSubscribe(N, function(n, t) heard = heard .. 'early;' MsgSubscribe(n, Late) end)",
         "Send({}) Send({})"},
        {"a failing subscriber", "MsgSubscribe(N, function(n, t) error('broken ' .. t.a) end) MsgSubscribe(N, Listen)",
         "Send({a = 1})"},
        {"a send from inside a send",
         "MsgSubscribe(N .. '_Inner', Listen) "
         "MsgSubscribe(N, function(n, t) t.inner = true Listen(n, MsgSend(n .. '_Inner', t)) end)",
         "Send({a = 1})"},
        {"sent again from inside itself",
         "depth = 0 MsgSubscribe(N, function(n, t) depth = depth + 1 Listen(n, t) "
         "if depth < 3 then Listen(n, MsgSend(n, {d = depth})) end end)",
         "Send({a = 1})"},
    };
    // Describe keeps the order pairs() gives, since that order is part of the comparison.
    // math.type keeps 1 and 1.0 apart, and %.17g prints enough digits to tell two doubles from
    // each other. Listen replaces the message name by 'N', as the two runs use different names,
    // and the parentheses around gsub drop its second result, the count. Send also notes when the
    // answer is the very table the sender passed.
    const std::string sHelpers =
        "function Describe(t) "
        "  if type(t) ~= 'table' then return type(t) end "
        "  local parts = {} "
        "  for k, v in pairs(t) do "
        "    local kind = math.type(v) or type(v) "
        "    local text = kind == 'float' and string.format('%.17g', v) or tostring(v) "
        "    if type(v) == 'table' then text = Describe(v) end "
        "    parts[#parts + 1] = string.format('%q', k) .. '=' .. kind .. ':' .. text "
        "  end "
        "  return '{' .. table.concat(parts, ',') .. '}' "
        "end "
        "function Listen(n, t) heard = heard .. (n:gsub(N, 'N')) .. Describe(t) .. ';' end "
        "function Send(...) "
        "  local p = select(1, ...) local r = MsgSend(N, ...) "
        "  heard = heard .. 'answer' .. Describe(r) .. (rawequal(r, p) and ' (the sender\\'s)' or '') .. ';' "
        "end ";
    Bystander bystander;
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& sample = kCases[i];
        Texts aSeen[2];
        for (int nGeneral = 0; nGeneral < 2; ++nGeneral) {
            // Each run has a name of its own, Event_Plain_3 and Event_Plain_3_General for case 3,
            // so that subscribers left from an earlier run hear nothing.
            const std::string sName = "Event_Plain_" + std::to_string(i) + (nGeneral ? "_General" : "");
            if (nGeneral)
                m_mediator.Subscribe(m_mediator.GetMessageId(sName), &bystander);
            LogCapture log;
            // Set apart: an error names the chunk by its first line.
            ASSERT_TRUE(Run("N = '" + sName + "'"));
            ASSERT_TRUE(Run("heard = '' " + sHelpers + sample.szSetup)) << sample.szWhat;
            ASSERT_TRUE(Run(sample.szSend)) << sample.szWhat;
            // %q writes a NUL byte as \0 inside quotes, so a text that was cut and one that was
            // not stay different after the capture.
            aSeen[nGeneral] = Eval("Capture(string.format('%q', heard))");
            // Logged lines count as part of the result, so a failing subscriber has to be reported
            // in the same words both ways.
            for (const std::string& sLine : log.Lines())
                aSeen[nGeneral].push_back(sLine);
        }
        EXPECT_EQ(aSeen[0], aSeen[1]) << sample.szWhat;
        // Two empty results would compare equal; this catches a case whose final capture never
        // ran.
        EXPECT_FALSE(aSeen[0].empty()) << sample.szWhat;
    }
}

TEST_F(ScriptApiTest, ModulesLoadAndInstancesTakeTheirFlags)
{
    // item sits inside root in the file, yet it ends up directly in the storage under its own
    // name.
    file_test::WriteHostFile(m_sandbox.Install() / "assets" / "m.xml",
                             "<module><objs><obj _name=\"root\"><obj _name=\"item\"/></obj></objs></module>");
    // The first line names the table through which scripts reach what the module puts in public: v
    // is read as mmod.v.
    file_test::WriteHostFile(m_sandbox.Install() / "assets" / "m.lua", "-- name=mmod\npublic.v = 5\n");
    Run("ModLoad('assets/m')");
    EXPECT_EQ(ParentOf("item"), "zr_storage");
    EXPECT_EQ(Eval("Capture(mmod.v)"), Texts{"[int:5]"});

    EXPECT_EQ(Eval("local t = zr.mod.LoadInstance('assets/m', 1, 'a_') Capture(t.v)"), Texts{"[int:5]"});
    EXPECT_EQ(Find("a_item"), nullptr) << "1 is no boolean true";
    Run("zr.mod.LoadInstance('assets/m', true, 'b_')");
    EXPECT_EQ(ParentOf("b_item"), "zr_storage");
    Run("zr.mod.LoadInstance('assets/m', true, 7)");
    EXPECT_EQ(ParentOf("7item"), "zr_storage");
    Run("zr.mod.LoadInstance('assets/m', true, 0.5) zr.mod.LoadInstance('assets/m', true, false)");
    EXPECT_EQ(ParentOf("0.5item"), "zr_storage");
    EXPECT_EQ(ParentOf("0item"), "zr_storage") << "false as its text";
    // A negative fraction arrives as a double, which gives no prefix.
    zR_Object* pPlain = Find("item");
    Run("zr.mod.LoadInstance('assets/m', true, -0.5)");
    EXPECT_EQ(Find("-0.5item"), nullptr);
    EXPECT_NE(Find("item"), pPlain) << "the instance's objects take their plain names";
    EXPECT_EQ(ParentOf("item"), "zr_storage");

    file_test::WriteHostFile(m_sandbox.Install() / "assets" / "bad.lua", "error('boom')");
    LogCapture log;
    EXPECT_EQ(Eval("Capture(zr.mod.LoadInstance('assets/bad'))"), Texts{"[null]"});
}

TEST_F(ScriptApiTest, StringsAndConfiguration)
{
    zR_StringTable strings;
    file_test::WriteHostFile(m_sandbox.Install() / "assets" / "texts.xml",
                             "<strings><table><row><id>greet</id><text>Hi %1 and %2!</text></row></table></strings>");
    Run("StringLoad('assets/texts')");
    // %1 and %2 take the arguments in order, numbers as their text. Without arguments each is
    // replaced by nothing, which leaves "Hi  and !".
    EXPECT_EQ(Eval("Capture(StringGet('greet', 'Ann', 3), zr.strings.Get('greet'))"),
              Texts{"[str:Hi Ann and 3!,str:Hi  and !]"});

    zR_Config config(game_state_test::JsonTable(R"({"interface_settings":{"inventory_size":7,"list":[1,{"x":2}]}})"));
    LogCapture log;
    // Dots separate the steps of the path and list positions count from 0, so list.1 is the second
    // element, {x = 2}. An unknown key returns no value and logs nothing, unlike the missing
    // argument further down.
    EXPECT_EQ(Eval("Capture(zr.config.GetData('interface_settings.inventory_size'), "
                   "zr.config.GetData('interface_settings.list.1')) Capture(zr.config.GetData('nope'))"),
              (Texts{"[int:7,{x=int:2}]", "[]"}));
    EXPECT_EQ(Eval("local t = zr.config.GetData('interface_settings') t.inventory_size = 1 "
                   "Capture(zr.config.GetData('interface_settings.inventory_size'))"),
              Texts{"[int:7]"}) << "a copy";
    EXPECT_TRUE(log.Lines().empty());
    Run("zr.config.GetData()");
    EXPECT_EQ(log.Lines(), Texts{"Error: empty key in zr.config.GetData"});
}

TEST_F(ScriptApiTest, FilesExistenceTextAndFreeSpace)
{
    // The length is given because a string built from the literal alone would stop at the NUL. The
    // file holds all five bytes, and the script gets ab.
    file_test::WriteHostFile(m_sandbox.Install() / "assets" / "t.txt", std::string("ab\0cd", 5));
    LogCapture log;
    EXPECT_EQ(Eval("Capture(zr.file.IsExist('assets/t.txt'), zr.file.IsExist('assets/none.txt'), "
                   "zr.file.GetFileText('assets/t.txt'))"),
              Texts{"[bool:true,bool:false,str:ab]"});
    EXPECT_TRUE(log.Lines().empty());
    // A file that is not there answers false and logs a line, whereas asking IsExist about it
    // logged nothing.
    EXPECT_EQ(Eval("Capture(zr.file.GetFileText('assets/none.txt'))"), Texts{"[bool:false]"});
    EXPECT_EQ(log.Lines(), Texts{"Error: file not found assets/none.txt."});

    // The text '10' is refused like the fraction 1.5: the size must be an integer value, not
    // something that converts to one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"zr.file.HasFreeSpace()", "Error: args is empty"},
        {"zr.file.HasFreeSpace('save/x')", "Error: number of args must be 2"},
        {"zr.file.HasFreeSpace('save/x', 1.5)", "Error: secong arg must be long int or int"},
        {"zr.file.HasFreeSpace('save/x', '10')", "Error: secong arg must be long int or int"},
    };
    for (const auto& [code, line] : cases) {
        log.Clear();
        EXPECT_EQ(Eval("Capture(" + code + ")"), Texts{"[]"}) << code;
        EXPECT_EQ(log.Lines(), Texts{line}) << code;
    }
    EXPECT_EQ(Eval("Capture(zr.file.HasFreeSpace('save/x', 10))"), Texts{"[bool:true]"});
}

} // namespace
