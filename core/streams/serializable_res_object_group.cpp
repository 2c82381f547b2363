/*
 * Holds the resource references read from a stream and finds a path by id. NewItem appends each
 * entry before its data is read, and the group's destructor frees them.
 */
#include "core/streams/serializable_res_object_group.h"

zR_SerializableResObjectGroup::zR_SerializableResObjectGroup()
{
    AddObjectArrayField(1, &zR_SerializableResObjectGroup::NewItem, 13);
}

zR_SerializableResObjectGroup::~zR_SerializableResObjectGroup()
{
    for (zR_SerializableResObject* entry : m_vEntries)
        delete entry;
}

zR_SerializableObject* zR_SerializableResObjectGroup::Create(zR_ByteReader* /*reader*/,
                                                             zR_SerializableObject* /*owner*/)
{
    return new zR_SerializableResObjectGroup();
}

zR_SerializableObject* zR_SerializableResObjectGroup::NewItem(zR_SerializableObject* group)
{
    // A null pointer or an object of another class gives null, which makes ReadField fail the
    // array.
    auto* owner = dynamic_cast<zR_SerializableResObjectGroup*>(group);
    if (!owner)
        return nullptr;
    auto* entry = new zR_SerializableResObject();
    owner->m_vEntries.push_back(entry);
    return entry;
}

zR_SerializableResObject* zR_SerializableResObjectGroup::FindById(int id) const
{
    // A linear search in stream order, so the first of several entries with the same id wins.
    for (zR_SerializableResObject* entry : m_vEntries) {
        if (entry->m_nId == id)
            return entry;
    }
    return nullptr;
}

std::string zR_SerializableResObjectGroup::GetPath(int id) const
{
    const zR_SerializableResObject* entry = FindById(id);
    return entry ? entry->m_sPath : std::string();
}
