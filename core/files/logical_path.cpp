/*
 * Decides which logical paths may be mapped and logs the refused ones. Paths must be normalized
 * first, since IsUnsafe and SplitRoot know only '/' as separator: "save\..\x" would otherwise
 * count as a single component. The scope depth and the notes beside it are shared by the whole
 * process, so a provider can leave word for the operation that asked it.
 */
#include "core/files/logical_path.h"

#include <algorithm>

#include "core/log.h"

namespace {

int g_nScopeDepth = 0;
std::string g_sReportedInScope;
bool g_bReadRefusedInScope = false;
bool g_bEmptyFileInScope = false;

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

namespace zR_LogicalPath {

std::string Normalize(std::string_view path)
{
    std::string normalized(path);
    std::replace(normalized.begin(), normalized.end(), '\\', '/');
    return normalized;
}

bool IsUnsafe(std::string_view normalized)
{
    // The operating system ends a path at a NUL: "save/..\0x" would climb.
    if (normalized.find('\0') != std::string_view::npos)
        return true;
    if (!normalized.empty() && normalized[0] == '/')
        return true;
    if (normalized.size() >= 2 && IsAsciiLetter(normalized[0]) && normalized[1] == ':')
        return true;
    size_t start = 0;
    // "save/../x" is cut into "save", ".." and "x" and refused at the second; "save/..x" passes,
    // because a whole component has to match.
    while (start <= normalized.size()) {
        size_t end = normalized.find('/', start);
        if (end == std::string_view::npos)
            end = normalized.size();
        if (normalized.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

void ReportRefused(std::string_view path)
{
    if (g_nScopeDepth > 0) {
        // Only the latest path is remembered, which is enough while one path is handed from
        // provider to provider.
        if (g_sReportedInScope == path)
            return;
        g_sReportedInScope.assign(path);
    }
    // A NUL would cut the line short; it is shown as "\0".
    std::string shown;
    for (const char c : path) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    LogPrintf("Error: refused path %s outside the assets and save folders.", shown.c_str());
}

bool SplitRoot(std::string_view normalized, std::string_view root, std::string* rest)
{
    if (normalized.compare(0, root.size(), root) != 0)
        return false;
    if (normalized.size() == root.size()) {
        rest->clear();
        return true;
    }
    // The path is longer than the root here, so the index is in range. "save/a/b" leaves "a/b",
    // while "saved.txt" fails at its 'd'.
    if (normalized[root.size()] != '/')
        return false;
    rest->assign(normalized.substr(root.size() + 1));
    return true;
}

} // namespace zR_LogicalPath

zR_PathRefusalScope::zR_PathRefusalScope()
{
    // A nested operation, such as the ReadFile inside an appending WriteFile, keeps the notes of
    // the outer one. They are wiped when an outermost scope begins, not when it ends.
    if (g_nScopeDepth++ == 0) {
        g_sReportedInScope.clear();
        g_bReadRefusedInScope = false;
        g_bEmptyFileInScope = false;
    }
}

void zR_PathRefusalScope::NoteReadRefused()
{
    g_bReadRefusedInScope = true;
}

bool zR_PathRefusalScope::WasReadRefused()
{
    return g_bReadRefusedInScope;
}

void zR_PathRefusalScope::NoteEmptyFile()
{
    g_bEmptyFileInScope = true;
}

bool zR_PathRefusalScope::WasFileEmpty()
{
    return g_bEmptyFileInScope;
}

zR_PathRefusalScope::~zR_PathRefusalScope()
{
    --g_nScopeDepth;
}
