/*
 * Registers the id and path fields, then widens the id after reading.
 */
#include "core/streams/serializable_res_object.h"

zR_SerializableResObject::zR_SerializableResObject()
{
    AddField(1, 4, MemberOffset(&m_nRawId));
    AddField(2, 8, MemberOffset(&m_sPath));
}

void zR_SerializableResObject::EndRead()
{
    m_nId = m_nRawId;
}
