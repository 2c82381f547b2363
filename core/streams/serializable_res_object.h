// A reference from a numeric resource id to a resource path, as the binary
// animation and particle files store their texture names.
#pragma once

#include <string>

#include "core/streams/serializable_object.h"

class zR_SerializableResObject : public zR_SerializableObjectImpl<zR_SerializableResObject> {
public:
    zR_SerializableResObject();

    int m_nId = 0xFFFF;
    std::string m_sPath;

private:
    // The stream holds the id as an unsigned 16-bit field; it lands here and
    // is widened into m_nId once the object is complete.
    std::uint16_t m_nRawId = 0xFFFF;

    void EndRead() override;
};
