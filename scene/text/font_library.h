// The FreeType library handle of the process. Every font holds a share of it,
// so FreeType stops only once the engine has let go of it and the last face
// made with it is gone, in whatever order the shutdown frees them.
#pragma once

#include <memory>

#include "core/engine/font_library_seam.h"

struct FT_LibraryRec_;

class zR_FontLibrary {
public:
    ~zR_FontLibrary();
    zR_FontLibrary(const zR_FontLibrary&) = delete;
    zR_FontLibrary& operator=(const zR_FontLibrary&) = delete;

    // The process's library, started on first use; null when FreeType does not start.
    static std::shared_ptr<zR_FontLibrary> Get();
    // Drops the process's share; the next Get starts a new library.
    static void Release();

    FT_LibraryRec_* GetHandle() const { return m_pLibrary; }

private:
    explicit zR_FontLibrary(FT_LibraryRec_* pLibrary) : m_pLibrary(pLibrary) {}

    FT_LibraryRec_* m_pLibrary;
};

// What the engine's shutdown calls through its seam.
class zR_FontLibraryOwner : public zR_FontLibrarySeam {
public:
    void ReleaseFontLibrary() override { zR_FontLibrary::Release(); }
};
