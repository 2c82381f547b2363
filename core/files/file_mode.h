// How saved bytes are stored by zR_FileManager::ReadFile and WriteFile.
#pragma once

enum zR_FileMode : int {
    zR_FileMode_Plain = 0,
    zR_FileMode_Scrambled = 1,
    // A 16-digit decimal byte sum of the payload in front of it.
    zR_FileMode_Checked = 2,
    // Header and payload as in mode 2, then the whole file scrambled.
    zR_FileMode_CheckedScrambled = 3,
};

inline bool IsScrambledFileMode(int nMode)
{
    return nMode == zR_FileMode_Scrambled || nMode == zR_FileMode_CheckedScrambled;
}

inline bool IsCheckedFileMode(int nMode)
{
    return nMode == zR_FileMode_Checked || nMode == zR_FileMode_CheckedScrambled;
}
