// The font library's hold, which the engine lets go of at its shutdown.
#pragma once

class zR_FontLibrarySeam {
public:
    virtual ~zR_FontLibrarySeam() = default;

    virtual void ReleaseFontLibrary() = 0;
};
