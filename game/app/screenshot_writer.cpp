/*
 * Renders the scene off-screen and stores it as a JPEG. Save asks the application over the message
 * bus for the visible width and its matrix, draws the origin object into a render target with the
 * inverse scale, reads the pixels back and writes them to a path built from the game name and the
 * clock. The clock sits in one replaceable slot, so the names can be made from a fixed time. A
 * step that fails ends Save with false, before the event is sent.
 */
#include "game/app/screenshot_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/data/data_array.h"
#include "core/data/data_table.h"
#include "core/engine/zerova.h"
#include "core/files/file_manager.h"
#include "core/maths/draw_state.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/render/render.h"
#include "scene/textures/image_decode.h"

namespace {

zA_LocalTime SystemLocalTime()
{
    const std::time_t now = std::time(nullptr);
    zA_LocalTime local;
    // The program has one thread, so the shared buffer is safe.
    if (const std::tm* pTm = std::localtime(&now)) {
        // The C library counts years from 1900 and months from 0: 124 and 0 become 2024 and 1. If
        // the conversion fails, the fields keep their zeros.
        local.nYear = pTm->tm_year + 1900;
        local.nMonth = pTm->tm_mon + 1;
        local.nDay = pTm->tm_mday;
        local.nHour = pTm->tm_hour;
        local.nMinute = pTm->tm_min;
        local.nSecond = pTm->tm_sec;
    }
    return local;
}

zA_ScreenshotWriter::Clock& ClockSlot()
{
    // Starts out empty, which Now takes as the system's time.
    static zA_ScreenshotWriter::Clock s_clock;
    return s_clock;
}

// The application's answer, or 0 without one.
int AskVisibleWidth(zR_Mediator& bus)
{
    zR_DataTable answer;
    bus.Send(zA_Msg::Request_Application_GetWidht, &answer);
    float fWidth = 0.0f;
    answer.ReadFloat("width", fWidth);
    // Written as a negated range so that NaN fails as well; the check also keeps the cast below
    // within what an int can hold.
    if (!(fWidth >= 1.0f && fWidth <= static_cast<float>(zR_ImageHelper::kMaxImageSide)))
        return 0;
    return static_cast<int>(fWidth);
}

// The identity without an answer of 16 numbers.
zR_Matrix4 AskApplicationMatrix(zR_Mediator& bus)
{
    zR_DataTable answer;
    bus.Send(Request_Application_GetMatrix, &answer);
    const zR_Data* pMatrix = answer.AtKey("matrix");
    const zR_DataArray* pArray = pMatrix ? pMatrix->AsArray() : nullptr;
    if (!pArray || pArray->GetSize() != 16)
        return zR_Matrix4();
    float afValues[16];
    for (size_t i = 0; i < 16; ++i) {
        const zR_Data* pValue = pArray->AtIndex(i);
        // A missing element counts as 0, so the array's size alone decides between this matrix and
        // the identity.
        afValues[i] = pValue ? pValue->GetFloat() : 0.0f;
    }
    return zR_Matrix4(afValues);
}

} // namespace

zA_ScreenshotWriter::Clock zA_ScreenshotWriter::SetClock(Clock clock)
{
    // The old clock is moved out before the slot is overwritten, so a caller can keep it and pass
    // it back later.
    Clock previous = std::move(ClockSlot());
    ClockSlot() = std::move(clock);
    return previous;
}

zA_LocalTime zA_ScreenshotWriter::Now()
{
    return ClockSlot() ? ClockSlot()() : SystemLocalTime();
}

std::string zA_ScreenshotWriter::FolderName(const std::string& sGame, const zA_LocalTime& time)
{
    char szName[512];
    // For "MyGame" on 5 March 2024 this gives "screens_MyGame_2024_03_05"; a longer result is cut
    // to the buffer.
    std::snprintf(szName, sizeof szName, "screens_%s_%.4d_%.2d_%.2d", sGame.c_str(), time.nYear, time.nMonth,
                  time.nDay);
    return szName;
}

std::string zA_ScreenshotWriter::FileName(const std::string& sFolder, const std::string& sGame,
                                          const zA_LocalTime& time)
{
    char szName[1024];
    std::snprintf(szName, sizeof szName, "%s//%s_%.2d_%.2d_%.2d.jpg", sFolder.c_str(), sGame.c_str(), time.nHour,
                  time.nMinute, time.nSecond);
    return szName;
}

std::string zA_ScreenshotWriter::GameName()
{
    std::string sName;
    if (const Zerova* pEngine = Zerova::GetInstance()) {
        for (char c : pEngine->GetGameName()) {
            if (c != ' ')
                sName += c;
        }
    }
    return sName;
}

bool zA_ScreenshotWriter::Save(zR_Render* pRender)
{
    zR_Mediator* pBus = zR_Mediator::GetInstance();
    zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pRender || !pBus || !pHub || !pFiles)
        return false;
    const int nWidth = AskVisibleWidth(*pBus);
    if (nWidth <= 0)
        return false;
    // The application's scale is undone, its offset dropped: the picture
    // comes out at logical size.
    zR_Matrix4 application = AskApplicationMatrix(*pBus);
    // Row 3 holds the translation. It is cleared before the inverse is taken, so the inverse
    // carries no offset.
    application.m[3][0] = 0.0f;
    application.m[3][1] = 0.0f;
    zR_DrawState state;
    // With an application scale of 0.5 the inverse scales by 2, and the two cancel out as the tree
    // is drawn.
    state.m_matWorld = state.m_matWorld * application.Inverse();

    pRender->BeginRenderTarget(nWidth, kHeight);
    // The clip is the window's, which may be smaller than the picture; the
    // pass clips to the whole target instead, and the window's comes back.
    pRender->RecomputeClip();
    pHub->GetOrigin()->Draw(pRender, state);
    const zR_TexturePtr pTarget = pRender->EndRenderTarget();
    pRender->RecomputeClip();
    std::vector<std::uint8_t> vPixels;
    int nPictureWidth = 0;
    int nPictureHeight = 0;
    if (!pRender->ReadTargetPixels(pTarget, vPixels, nPictureWidth, nPictureHeight))
        return false;

    const std::string sGame = GameName();
    // Read once for both names, so a picture taken around midnight can't get one day's folder and
    // the next day's time.
    const zA_LocalTime time = Now();
    const std::string sFolder = FolderName(sGame, time);
    // The folder is made before the path is resolved and the file written into it.
    for (const zR_DataProviderPtr& pWriter : pFiles->GetWriters())
        pWriter->MakeDir("save/" + sFolder);
    std::string sPath;
    // GetFullPath answers 0 on success; an empty path is refused as well.
    if (pFiles->GetFullPath("save/" + FileName(sFolder, sGame, time), sPath) != 0 || sPath.empty())
        return false;
    if (!zR_ImageHelper::WriteJpeg(vPixels.data(), nPictureWidth, nPictureHeight, sPath))
        return false;
    pBus->Send(zA_Msg::Event_Level_ScreenshotSaved, nullptr);
    return true;
}
