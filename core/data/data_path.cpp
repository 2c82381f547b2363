/*
 * Walks a data tree along a dotted path and reads the node at its end. The const FindDataByPath
 * splits the path and takes one step per segment; the readers build on it and differ in the kinds
 * they accept. The getters turn a missing or unsuitable node into the caller's default, while
 * GetRequiredStringByPath throws instead.
 */
#include "core/data/data_path.h"

#include <cstdlib>

#include "core/data/data.h"
#include "core/exception.h"
#include "core/log.h"

std::vector<std::string> SplitDataPath(std::string_view sPath)
{
    std::vector<std::string> vSegments;
    size_t nStart = 0;
    // A dot at the very end leaves nStart at size(), so no empty last segment is added; "a..b"
    // gives "a", "" and "b".
    while (nStart < sPath.size()) {
        const size_t nDot = sPath.find('.', nStart);
        if (nDot == std::string_view::npos) {
            vSegments.emplace_back(sPath.substr(nStart));
            break;
        }
        vSegments.emplace_back(sPath.substr(nStart, nDot - nStart));
        nStart = nDot + 1;
    }
    return vSegments;
}

const zR_Data* FindDataByPath(const zR_Data* pNode, std::string_view sPath)
{
    for (const std::string& sSegment : SplitDataPath(sPath)) {
        if (pNode == nullptr)
            return nullptr;
        if (pNode->GetType() == Data_Table) {
            pNode = pNode->AtKey(sSegment);
        } else if (pNode->GetType() == Data_Array) {
            // atoi's reading, without its undefined overflow: a huge index finds nothing.
            const long long nIndex = std::strtoll(sSegment.c_str(), nullptr, 10);
            // The sign is tested before the cast, since -1 as a size_t would be a huge index.
            pNode = nIndex >= 0 ? pNode->AtIndex(static_cast<size_t>(nIndex)) : nullptr;
        } else {
            return nullptr;
        }
    }
    return pNode;
}

zR_Data* FindDataByPath(zR_Data* pNode, std::string_view sPath)
{
    // The caller's start node is mutable, so the const walk can be shared and its result cast
    // back.
    return const_cast<zR_Data*>(FindDataByPath(static_cast<const zR_Data*>(pNode), sPath));
}

int32_t GetIntByPath(const zR_Data* pNode, std::string_view sPath, int32_t nDefault)
{
    const zR_Data* pFound = FindDataByPath(pNode, sPath);
    // A Data_Long is left out, so a long at the path gives the default rather than GetInt's 0.
    if (pFound != nullptr && (pFound->GetType() == Data_Int || pFound->GetType() == Data_Float))
        return pFound->GetInt();
    return nDefault;
}

float GetFloatByPath(const zR_Data* pNode, std::string_view sPath, float fDefault)
{
    const zR_Data* pFound = FindDataByPath(pNode, sPath);
    if (pFound != nullptr && (pFound->GetType() == Data_Float || pFound->GetType() == Data_Int))
        return pFound->GetFloat();
    return fDefault;
}

bool GetBoolByPath(const zR_Data* pNode, std::string_view sPath, bool bDefault)
{
    const zR_Data* pFound = FindDataByPath(pNode, sPath);
    if (pFound != nullptr && pFound->GetType() == Data_Bool)
        return pFound->GetBool();
    return bDefault;
}

std::string GetStringByPath(const zR_Data* pNode, std::string_view sPath, const std::string& sDefault)
{
    const zR_Data* pFound = FindDataByPath(pNode, sPath);
    if (pFound == nullptr)
        return sDefault;
    switch (pFound->GetType()) {
    case Data_Int:
    case Data_Long:
    case Data_Float:
    case Data_Bool:
    case Data_String:
        return pFound->GetString();
    default:
        return sDefault;
    }
}

void RequireDataString(const zR_Data* pNode, const char* szMessage)
{
    if (pNode != nullptr && pNode->GetType() == Data_String)
        return;
    // The message goes in as an argument, so a percent sign in it is not read as a format.
    LogPrintf("%s", szMessage);
    throw zR_Exception("%s", szMessage);
}

std::string GetRequiredStringByPath(const zR_Data* pNode, std::string_view sPath, const char* szMessage)
{
    const zR_Data* pFound = FindDataByPath(pNode, sPath);
    // Throws on null too, so the dereference below needs no check of its own.
    RequireDataString(pFound, szMessage);
    return pFound->GetString();
}
