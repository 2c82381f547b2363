// The list of resource references of a binary animation or particle file.
#pragma once

#include <string>
#include <vector>

#include "core/streams/serializable_object.h"
#include "core/streams/serializable_res_object.h"

class zR_SerializableResObjectGroup : public zR_SerializableObjectImpl<zR_SerializableResObjectGroup> {
public:
    zR_SerializableResObjectGroup();
    ~zR_SerializableResObjectGroup() override;
    zR_SerializableResObjectGroup(const zR_SerializableResObjectGroup&) = delete;
    zR_SerializableResObjectGroup& operator=(const zR_SerializableResObjectGroup&) = delete;

    // The factory that classes register for their resource-group field.
    static zR_SerializableObject* Create(zR_ByteReader* reader, zR_SerializableObject* owner);
    // The element maker of the entries: a new entry, appended and returned.
    static zR_SerializableObject* NewItem(zR_SerializableObject* group);

    zR_SerializableResObject* FindById(int id) const;
    std::string GetPath(int id) const;
    const std::vector<zR_SerializableResObject*>& GetEntries() const { return m_vEntries; }

private:
    std::vector<zR_SerializableResObject*> m_vEntries;
};
