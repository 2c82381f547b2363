// The rules the engine's desktop services (and the game's desktop functions)
// apply before anything reaches the desktop layer.
#pragma once

#include <cstddef>
#include <string>

class zR_Desktop;

// An install-folder path with '\' turned into '/', empty and "." components
// dropped. False for anything that is not a file or folder below "assets/":
// absolute paths, drive letters, ".." components, NUL bytes, "assets" itself.
bool NormaliseDesktopSourcePath(const std::string& sPath, std::string& sNormalised);

// Only web pages are opened: "http://" or "https://" in any case, followed by
// something, with no control characters.
bool IsWebAddress(const std::string& sUrl);

// A file URI with every byte outside the unreserved set percent-encoded.
std::string FileUri(const std::string& sAbsolutePath);

// The name of the marker file that the engine leaves in every folder it
// copies into Documents: only such a folder is ever replaced.
extern const char* const g_szDesktopCopyMarker;

// Copies the file or folder at a normalised install path into the folder of
// that name in Documents, made when missing. A folder there is replaced only
// when the game made it. sTarget is the copy's path whenever there is a
// Documents folder; false (and a line naming the caller) when nothing was
// copied.
bool CopyIntoDocuments(zR_Desktop& desktop, const char* szCaller, const std::string& sPath,
                       const std::string& sFolderName, std::string& sTarget);
// The picture at the full path becomes the wallpaper, through gsettings.
void SetDesktopWallpaper(zR_Desktop& desktop, const std::string& sPicture);
// The longest address handed to the desktop, encoded.
constexpr size_t kMaxWebAddressBytes = 8192;
// The address with every byte outside the URL characters percent-encoded
// (spaces, quotes, ';', bytes of non-ASCII characters such as bidi
// overrides); a '%' that starts an escape is kept.
std::string EncodeWebAddress(const std::string& sUrl);
// Web pages only (IsWebAddress), at most kMaxWebAddressBytes once encoded,
// opened with xdg-open; anything else is refused with a line.
void OpenWebPage(zR_Desktop& desktop, const std::string& sUrl);
