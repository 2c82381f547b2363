// The cheat aid's screenshots: the whole scene rendered at its logical size
// into an off-screen target and stored as a JPEG file in a dated folder of
// the save folder (the install folder may be read-only).
#pragma once

#include <functional>
#include <string>

class zR_Render;

// A local date and time; months and days count from 1.
struct zA_LocalTime {
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
};

class zA_ScreenshotWriter {
public:
    static constexpr int kHeight = 768;

    using Clock = std::function<zA_LocalTime()>;
    // Replaces the clock (the system's local time by default; an empty
    // function restores it) and answers the one it replaces.
    static Clock SetClock(Clock clock);
    static zA_LocalTime Now();

    // "screens_<game>_<yyyy>_<mm>_<dd>".
    static std::string FolderName(const std::string& sGame, const zA_LocalTime& time);
    // "<folder>//<game>_<hh>_<mm>_<ss>.jpg".
    static std::string FileName(const std::string& sFolder, const std::string& sGame, const zA_LocalTime& time);
    // The engine's game name without its spaces.
    static std::string GameName();

    // Renders "zr_origin" with the application's scale undone into a target
    // of the visible logical width x 768 and writes it under "save/"; sends
    // "Event_Level_ScreenshotSaved" only when the file was written, and
    // answers whether it was. Call it after the frame's scene was drawn and
    // before it is presented.
    static bool Save(zR_Render* pRender);
};
