// The input stream over an open loose file of the install or save folder.
#pragma once

#include <cstdio>

#include "core/files/data_provider_base.h"
#include "core/files/in_stream_interface.h"

class zR_InFileStream : public zR_InStreamInterface {
public:
    // Takes the file, opened for reading; closes it when the stream goes.
    explicit zR_InFileStream(zR_FilePtr file);

    std::uint32_t GetSize() override;
    // The current read position; -1 when the file cannot tell.
    int GetPosition() override;
    bool IsEof() override;
    bool Seek(std::uint32_t nPosition) override;
    int Read(int nSize, void* pDestination) override;
    bool ReadToBuffer(int nSize, std::vector<std::uint8_t>& vBytes) override;

private:
    zR_FilePtr m_pFile;
};
