// zr.utf8, the platform and engine facts, and zr.dbg.
#include "script/api/engine_script_api.h"

#include <cfloat>

#include "core/data/data_tree.h"
#include "core/engine/input_event.h"
#include "core/engine/zerova.h"
#include "core/formats/utf8_string.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "scene/render/render.h"
#include "script/api/application_matrix.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

bool IsString(const zR_DataArray& args, size_t nIndex)
{
    const zR_Data* pData = At(args, nIndex);
    return pData && pData->GetType() == Data_String;
}

// The checks of the UTF-8 functions run in order; the first failing one logs.
bool CheckStrings(const zR_DataArray& args, size_t nNeeded, const char* szCountError)
{
    if (Count(args) < nNeeded) {
        LogPrintf("%s", szCountError);
        return false;
    }
    static const char* const kInvalid[] = {"Error: zr.utf8.Sub - first arg is invalid",
                                           "Error: zr.utf8.Sub - second arg is invalid",
                                           "Error: zr.utf8.Sub - third arg is invalid"};
    for (size_t i = 0; i < nNeeded; ++i) {
        if (!IsString(args, i)) {
            LogPrintf("%s", kInvalid[i]);
            return false;
        }
    }
    return true;
}

void Utf8FindFunction(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (!CheckStrings(args, 2, "Error: zr.utf8.Sub must be two arguments"))
        return;
    const int nStart = Has(args, 2) ? Int(args, 2) : -1;
    const int nFound = Utf8Find(String(args, 0), String(args, 1), nStart);
    if (nFound >= 0)
        results.AddInt(nFound + 1);
}

void Utf8FindLastFunction(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (!CheckStrings(args, 2, "Error: zr.utf8.Sub must be two arguments"))
        return;
    const int nFound = Utf8FindLast(String(args, 0), String(args, 1));
    if (nFound >= 0)
        results.AddInt(nFound + 1);
}

void Utf8LenFunction(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (CheckStrings(args, 1, "Error: zr.utf8.Utf8Replace must be one arguments"))
        results.AddInt(Utf8Length(String(args, 0)));
}

void Utf8ReplaceFunction(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (CheckStrings(args, 3, "Error: zr.utf8.Utf8Replace must be three arguments"))
        results.AddString(Utf8Replace(String(args, 0), String(args, 1), String(args, 2)));
}

void Utf8SubFunction(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (!CheckStrings(args, 1, "Error: zr.utf8.Sub must be one argument or more"))
        return;
    int nFirst = Has(args, 1) ? Int(args, 1) : -1;
    if (Has(args, 1) && nFirst == 0) {
        LogPrintf("Error: zr.utf8.Sub - second arg must not equal to 0");
        return;
    }
    int nLast = Has(args, 2) ? Int(args, 2) : -1;
    if (Has(args, 2) && nLast == 0) {
        LogPrintf("Error: zr.utf8.Sub - third arg must not equal to 0");
        return;
    }
    // Positive positions count from 1, negative ones from the end.
    if (nFirst > 0)
        --nFirst;
    if (nLast > 0)
        --nLast;
    results.AddString(Utf8Sub(String(args, 0), nFirst, nLast));
}

void GetEngineVersion(zR_DataArray&, void*, zR_DataArray& results)
{
    // The date is part of the version the games know, not this build's date.
    results.AddString("1.4.295.Jul 21 2016");
}

void GetFPS(zR_DataArray&, void*, zR_DataArray& results)
{
    Zerova* pEngine = Zerova::GetInstance();
    results.AddFloat(pEngine ? pEngine->GetFPS() : 0.0f);
}

void GetNumDrawCalls(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddInt(zR_Render::GetNumDrawCalls());
}

void GetPlatform(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddString("pc");
}

void GetInterfaceParadigm(zR_DataArray&, void*, zR_DataArray& results)
{
    Zerova* pEngine = Zerova::GetInstance();
    results.AddString(pEngine ? pEngine->GetInterfaceParadigm() : "undefined");
}

void GetInterfaceOrientation(zR_DataArray&, void*, zR_DataArray& results)
{
    Zerova* pEngine = Zerova::GetInstance();
    results.AddString(pEngine ? pEngine->GetInterfaceOrientation() : "undefined");
}

void IsEditor(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddBool(false);
}

void EnableMultitouch(zR_DataArray& args, void*, zR_DataArray&)
{
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->EnableMultitouch(Bool(args, 0));
}

void SetTestMode(zR_DataArray& args, void*, zR_DataArray&)
{
    Zerova* pEngine = Zerova::GetInstance();
    if (!pEngine)
        return;
    const bool bOn = Count(args) >= 1 && Bool(args, 0);
    const float fFactor = Count(args) >= 2 ? Float(args, 1) : 5.0f;
    pEngine->SetTestMode(bOn, fFactor);
}

void GetTestMode(zR_DataArray&, void*, zR_DataArray& results)
{
    Zerova* pEngine = Zerova::GetInstance();
    results.AddInt(pEngine && pEngine->IsTestMode() ? 1 : 0);
}

void EnableStartScreens(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddBool(true);
}

void LoadTexturesInThread(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_ResHub* pCache = zR_ResHub::GetInstance())
        pCache->SetLoadInThread(Bool(args, 0));
}

void DbgTrace(zR_DataArray& args, void*, zR_DataArray&)
{
    LogPrintf("%s", String(args, 0).c_str());
}

void DbgScreenshot(zR_DataArray& args, void*, zR_DataArray&)
{
    const std::string sName = String(args, 0);
    // The script names the file; only the save folder is the game's to write.
    if (sName.compare(0, 5, "save/") != 0 || sName.size() == 5) {
        LogPrintf("Error: zr.dbg.Screenshot: refused %s: screenshots are written only below save/.", sName.c_str());
        return;
    }
    Zerova* pEngine = Zerova::GetInstance();
    if (zR_Render* pRender = pEngine ? pEngine->GetRender() : nullptr)
        pRender->Screenshot(sName);
}

void DbgQuit(zR_DataArray&, void*, zR_DataArray&)
{
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->Quit();
}

void DbgSetFixedDT(zR_DataArray& args, void*, zR_DataArray&)
{
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->SetFixedDT(Float(args, 0));
}

// Only int and float values count: a negative number with a fraction arrives
// as a double and takes the fallback.
float NumberOr(const zR_DataArray& args, size_t nIndex, float fFallback)
{
    return IsIntOrFloat(args, nIndex) ? Float(args, nIndex) : fFallback;
}

void DbgFireInputEvent(zR_DataArray& args, void*, zR_DataArray&)
{
    const float fX = NumberOr(args, 0, -FLT_MAX);
    const float fY = NumberOr(args, 1, -FLT_MAX);
    const int32_t nType = IsIntOrFloat(args, 2) ? Int(args, 2) : zR_Input_PointerMove;
    const int32_t nKey = IsIntOrFloat(args, 3) ? Int(args, 3) : 3840;
    const int32_t nValue = IsIntOrFloat(args, 4) ? Int(args, 4) : 0;

    const zR_Matrix4 matrix = GetApplicationMatrix();
    const float (&m)[4][4] = matrix.m;
    zR_InputEvent event(nType, nKey, nValue, m[0][0] * fX + m[1][0] * fY + m[3][0],
                        m[0][1] * fX + m[1][1] * fY + m[3][1]);
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->HandleInput(event);
}

void DbgProfilerStart(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("Error: try call DbgProfilerStart");
}

void DbgProfilerStop(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("Error: try call DbgProfilerStop");
}

void DbgProfilerFunctionStart(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("Error: try call DbgProfilerFunctionStart");
}

void DbgProfilerFunctionStop(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("Error: try call DbgProfilerFunctionStop");
}

const zR_ScriptFunctionRow kSystemFunctions[] = {
    {"zr.utf8.Find", Utf8FindFunction},
    {"zr.utf8.FindLast", Utf8FindLastFunction},
    {"zr.utf8.Len", Utf8LenFunction},
    {"zr.utf8.Replace", Utf8ReplaceFunction},
    {"zr.utf8.Sub", Utf8SubFunction},
    {"zr.GetEngineVersion;GetEngineVersion", GetEngineVersion},
    {"zr.GetFPS;GetFPS", GetFPS},
    {"zr.GetNumDrawCalls", GetNumDrawCalls},
    {"zr.GetPlatform;GetPlatform", GetPlatform},
    {"zr.GetInterfaceParadigm;GetInterfaceParadigm", GetInterfaceParadigm},
    {"zr.GetInterfaceOrientation;GetInterfaceOrientation", GetInterfaceOrientation},
    {"zr.IsEditor;IsEditor", IsEditor},
    {"zr.EnableMultitouch;EnableMultitouch", EnableMultitouch},
    {"zr.SetTestMode", SetTestMode},
    {"zr.GetTestMode", GetTestMode},
    {"zr.EnableStartScreens;EnableStartScreens", EnableStartScreens},
    {"zr.LoadTexturesInThread", LoadTexturesInThread},
    {"zr.dbg.Trace;DbgTrace", DbgTrace},
    {"zr.dbg.Screenshot", DbgScreenshot},
    {"zr.dbg.Quit", DbgQuit},
    {"zr.dbg.SetFixedDT", DbgSetFixedDT},
    {"zr.dbg.FireInputEvent", DbgFireInputEvent},
    {"zr.dbg.ProfilerStart", DbgProfilerStart},
    {"zr.dbg.ProfilerStop", DbgProfilerStop},
    {"zr.dbg.ProfilerFunctionStart", DbgProfilerFunctionStart},
    {"zr.dbg.ProfilerFunctionStop", DbgProfilerFunctionStop},
};

} // namespace

void RegisterSystemScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kSystemFunctions, nullptr);
}
