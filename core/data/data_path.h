// Dotted paths into a data tree: "a.b.0.c" walks keys of tables and indexes
// of arrays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class zR_Data;

// The text split at every '.'; consecutive dots give an empty segment, a
// trailing dot none, an empty path no segments at all.
std::vector<std::string> SplitDataPath(std::string_view sPath);

// The node reached, or null. A table step takes the segment as a key, an array
// step as an index (atoi: "x" is 0, a negative number finds nothing); any
// other kind ends the walk with null. No segments: the start node itself.
zR_Data* FindDataByPath(zR_Data* pNode, std::string_view sPath);
const zR_Data* FindDataByPath(const zR_Data* pNode, std::string_view sPath);

// The path getters accept fewer kinds than the node getters and never convert
// strings: anything else found (or nothing) gives the default.
// Data_Int or Data_Float, as GetInt.
int32_t GetIntByPath(const zR_Data* pNode, std::string_view sPath, int32_t nDefault);
// Data_Float or Data_Int, as GetFloat.
float GetFloatByPath(const zR_Data* pNode, std::string_view sPath, float fDefault);
// Data_Bool only.
bool GetBoolByPath(const zR_Data* pNode, std::string_view sPath, bool bDefault);
// Data_Int, Data_Long, Data_Float, Data_Bool or Data_String, as GetString.
std::string GetStringByPath(const zR_Data* pNode, std::string_view sPath, const std::string& sDefault);

// Nothing when the node is a Data_String; otherwise logs the message and
// throws zR_Exception with it (so the text stands twice in the log).
void RequireDataString(const zR_Data* pNode, const char* szMessage);
// FindDataByPath, RequireDataString on the node found, and its text.
std::string GetRequiredStringByPath(const zR_Data* pNode, std::string_view sPath, const char* szMessage);
