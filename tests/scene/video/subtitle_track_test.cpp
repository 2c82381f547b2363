/*
 * Checks how subtitle text becomes timed cues and how playback time turns those cues into show and
 * hide messages. The parsing cases run from a table: each row's text goes through Parse, and the
 * resulting cues are flattened to strings and compared. The playback cases feed chosen times to
 * Update and read what a listener on the message bus has gathered since its last Take. The last
 * case goes through Load with a sandboxed file and also checks the log.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "core/messages/mediator.h"
#include "scene/video/subtitle_track.h"
#include "support/texture_support.h"
#include "support/video_support.h"

namespace {

using video_test::SubtitleListener;

struct ParseCase {
    const char* szWhat;
    std::string sText;
    // "start-end:id" per cue.
    std::vector<std::string> vCues;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const ParseCase& row, std::ostream* pOut)
{
    *pOut << row.szWhat;
}

std::vector<std::string> Describe(const zR_SubtitleTrack& track)
{
    std::vector<std::string> vCues;
    for (const zR_SubtitleCue& cue : track.GetCues()) {
        char szTimes[64];
        std::snprintf(szTimes, sizeof szTimes, "%.3f-%.3f:", static_cast<double>(cue.fStart),
                      static_cast<double>(cue.fEnd));
        vCues.push_back(szTimes + cue.sTextId);
    }
    return vCues;
}

// Must stay above kParseCases: globals in one file are initialised in order of definition, and the
// table copies this string while it is being built.
const std::string kLongId(1500, 'x');

const std::vector<ParseCase> kParseCases = {
    {"LF lines", "1\n00:01:02,500 --> 00:01:04,000\nSUB_ONE\n\n2\n01:00:00,001 --> 01:00:01,010\nSUB_TWO\n\n",
     {"62.500-64.000:SUB_ONE", "3600.001-3601.010:SUB_TWO"}},
    {"CRLF lines", "1\r\n00:00:01,250 --> 00:00:02,000\r\nSUB_ONE\r\n\r\n",
     {"1.250-2.000:SUB_ONE"}},
    {"a last line without LF is not read", "1\n00:00:01,000 --> 00:00:02,000\nSUB_ONE\n\n2\n00:00:03,000 --> 00:00:04,000\nSUB_TWO\n",
     {"1.000-2.000:SUB_ONE"}},
    {"a last cue ending without LF", "1\n00:00:01,000 --> 00:00:02,000\nSUB_ONE\n", {}},
    {"the text is taken unchanged", "7\n00:00:00,000 --> 00:00:00,500\n  Hello, <i>world</i> --> \n\n",
     {"0.000-0.500:  Hello, <i>world</i> --> "}},
    {"a line of 1500 characters is cut to 1023", "1\n00:00:01,000 --> 00:00:02,000\n" + kLongId + "\n\n",
     {"1.000-2.000:" + std::string(1023, 'x')}},
    {"a times line without an arrow", "1\n00:00:05,000\nSUB\n\n", {"5.000-0.000:SUB"}},
    {"short and broken times", "1\n1 --> 00:0x:07\nSUB\n\n", {"3600.000-7.000:SUB"}},
    {"empty file", "", {}},
};

class SubtitleParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SubtitleParseTest, CuesAreReadAsStored)
{
    zR_SubtitleTrack track;
    track.Parse(GetParam().sText);
    EXPECT_EQ(Describe(track), GetParam().vCues);
}

INSTANTIATE_TEST_SUITE_P(Files, SubtitleParseTest, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             // gtest accepts only letters, digits and underscores here, so "LF
                             // lines" becomes "LF_lines". Rows must still differ after this
                             // replacement, because duplicate names are rejected.
                             std::string sName;
                             for (const char c : std::string(info.param.szWhat))
                                 sName += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return sName;
                         });

class SubtitleTrackTest : public ::testing::Test {
protected:
    // Declared before the listener, which is constructed from it and, as members are destroyed in
    // reverse order, goes away first.
    zR_Mediator m_bus;
    SubtitleListener m_listener{m_bus};
};

TEST_F(SubtitleTrackTest, ACueShowsFromItsStartToItsEnd)
{
    zR_SubtitleTrack track;
    track.Parse("1\n00:01:02,500 --> 00:01:04,000\nSUB_ONE\n\n");
    // All times in this test are exact in binary, so the checks at 62.5 and 64.0 hit the limits
    // precisely: the start belongs to the cue, the end no longer does.
    track.Update(62.25f);
    EXPECT_TRUE(m_listener.Take().empty());
    track.Update(62.5f);
    EXPECT_EQ(m_listener.Take(), std::vector<std::string>{"show 1 SUB_ONE"});
    track.Update(63.75f);
    EXPECT_TRUE(m_listener.Take().empty());
    track.Update(64.0f);
    EXPECT_EQ(m_listener.Take(), std::vector<std::string>{"show 0"});
    track.Update(70.0f);
    EXPECT_TRUE(m_listener.Take().empty()) << "past the last cue nothing more is said";
}

TEST_F(SubtitleTrackTest, ACueThatEndedBeforeItsTurnIsPassedOver)
{
    zR_SubtitleTrack track;
    track.Parse("1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 --> 00:00:04,000\nB\n\n"
                "3\n00:00:05,000 --> 00:00:06,000\nC\n\n");
    // A ended at 2.0 without ever being shown, so it gives no message, and B appears within the
    // same call.
    track.Update(3.5f);
    EXPECT_EQ(m_listener.Take(), std::vector<std::string>{"show 1 B"});
    track.Update(5.5f);
    EXPECT_EQ(m_listener.Take(), std::vector<std::string>{"show 0"}) << "the end of B is seen first";
    // The time is repeated on purpose: the previous call spent itself on hiding B, so C, running
    // since 5.0, needs another one.
    track.Update(5.5f);
    EXPECT_EQ(m_listener.Take(), std::vector<std::string>{"show 1 C"}) << "C starts at the next update";
}

TEST_F(SubtitleTrackTest, ResetClearsAShowingCueAndStartsOver)
{
    zR_SubtitleTrack track;
    track.Parse("1\n00:00:01,000 --> 00:00:02,000\nA\n\n");
    track.Reset();
    EXPECT_TRUE(m_listener.Take().empty()) << "nothing showing, nothing to clear";
    track.Update(1.5f);
    track.Reset();
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"show 1 A", "show 0"}));
    EXPECT_EQ(track.GetCurrentCue(), 0);
    // The same time as before shows the cue again, which proves that Reset rewound the track and
    // did not merely hide the text.
    track.Update(1.5f);
    EXPECT_EQ(m_listener.Take(), std::vector<std::string>{"show 1 A"});
}

TEST_F(SubtitleTrackTest, LoadReadsTheFileAndLogsAMissingOne)
{
    texture_test::TextureSandbox sandbox;
    const std::string sText = "1\r\n00:00:01,000 --> 00:00:02,000\r\nSUB\r\n\r\n";
    sandbox.Put("assets/clip.srt", std::vector<std::uint8_t>(sText.begin(), sText.end()));
    zR_SubtitleTrack track;
    track.Load("assets/clip");
    EXPECT_EQ(Describe(track), std::vector<std::string>{"1.000-2.000:SUB"});
    EXPECT_TRUE(sandbox.Log().Lines().empty());

    // Reuses the track that already holds a cue, so the empty list shows that a failed load drops
    // the old cues too. The log was empty until here, so its single line comes from this call.
    track.Load("assets/none");
    EXPECT_TRUE(track.GetCues().empty());
    EXPECT_EQ(sandbox.Log().Lines(), std::vector<std::string>{"Error: file not found assets/none.srt."});
}

} // namespace
