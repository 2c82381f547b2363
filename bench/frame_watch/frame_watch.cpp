// Loaded into the program by bench_video_level (LD_PRELOAD): notes when the
// program presents a frame and when it uploads a large picture into a
// texture (a video's new frame), and writes them as it ends into the file
// $ZEROVA_FRAME_WATCH names, a line each: "present SECONDS" or "upload
// SECONDS", on the steady clock. It stands between the program and SDL, and
// hands SDL's own functions the program's calls unchanged.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The smallest upload counted: a quarter of a 1024 x 1024 frame, far above
// the program's glyphs and interface pieces.
constexpr long kLargeUploadPixels = 512 * 512;

struct Event {
    char cKind;
    double fSeconds;
};

std::mutex g_mutex;
std::vector<Event>* g_pEvents = nullptr;

using SwapWindowFn = void (*)(void*);
using GetProcAddressFn = void* (*)(const char*);
using TexSubImage2DFn = void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
TexSubImage2DFn g_texSubImage2D = nullptr;

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void Note(char cKind)
{
    const double fNow = Now();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_pEvents)
        g_pEvents = new std::vector<Event>();
    g_pEvents->push_back({cKind, fNow});
}

template <typename Fn> Fn Next(const char* szName)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, szName));
}

void WatchTexSubImage2D(unsigned nTarget, int nLevel, int nX, int nY, int nWidth, int nHeight, unsigned nFormat,
                        unsigned nType, const void* pPixels)
{
    if (static_cast<long>(nWidth) * nHeight >= kLargeUploadPixels)
        Note('u');
    g_texSubImage2D(nTarget, nLevel, nX, nY, nWidth, nHeight, nFormat, nType, pPixels);
}

__attribute__((destructor)) void WriteEvents()
{
    const char* szPath = std::getenv("ZEROVA_FRAME_WATCH");
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!szPath || !g_pEvents)
        return;
    if (FILE* pFile = std::fopen(szPath, "w")) {
        for (const Event& event : *g_pEvents)
            std::fprintf(pFile, "%s %.6f\n", event.cKind == 'p' ? "present" : "upload", event.fSeconds);
        std::fclose(pFile);
    }
}

} // namespace

extern "C" void SDL_GL_SwapWindow(void* pWindow)
{
    static const SwapWindowFn swap = Next<SwapWindowFn>("SDL_GL_SwapWindow");
    Note('p');
    swap(pWindow);
}

extern "C" void* SDL_GL_GetProcAddress(const char* szName)
{
    static const GetProcAddressFn getProcAddress = Next<GetProcAddressFn>("SDL_GL_GetProcAddress");
    void* pFunction = getProcAddress(szName);
    if (pFunction && std::strcmp(szName, "glTexSubImage2D") == 0) {
        g_texSubImage2D = reinterpret_cast<TexSubImage2DFn>(pFunction);
        return reinterpret_cast<void*>(&WatchTexSubImage2D);
    }
    return pFunction;
}
