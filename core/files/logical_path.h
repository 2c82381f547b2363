// Logical paths: UTF-8, '/' separated, rooted at "assets" or "save". The
// providers map only paths that stay inside those two folders.
#pragma once

#include <string>
#include <string_view>

namespace zR_LogicalPath {

// Backslashes become '/'.
std::string Normalize(std::string_view path);

// True for a path the providers must not map: a NUL byte, a ".." component,
// a leading '/' or a drive letter.
bool IsUnsafe(std::string_view normalized);

// Logs the refusal of an unsafe path. Inside a zR_PathRefusalScope a path is
// reported once, however many providers refuse it.
void ReportRefused(std::string_view path);

// True when the first component of the normalized path is exactly the root
// ("save" and "save/x" are, "saved.txt" is not). The rest is what follows the
// root and its separator, empty for the root alone.
bool SplitRoot(std::string_view normalized, std::string_view root, std::string* rest);

} // namespace zR_LogicalPath

// One file-manager operation: its walk over the providers reports each
// refused path once.
class zR_PathRefusalScope {
public:
    zR_PathRefusalScope();
    ~zR_PathRefusalScope();
    // A provider that holds the file but refused to read it (and logged why)
    // notes it, so the operation does not also call the file missing.
    static void NoteReadRefused();
    static bool WasReadRefused();
    // A provider that holds the file but found it empty notes it, so the
    // operation can say so instead of calling the file missing.
    static void NoteEmptyFile();
    static bool WasFileEmpty();
    zR_PathRefusalScope(const zR_PathRefusalScope&) = delete;
    zR_PathRefusalScope& operator=(const zR_PathRefusalScope&) = delete;
};
