// A non-owning reference to a scene object that notices the object's
// deletion: scripts may delete any object at any time, and holders that keep
// a pointer across frames must not touch it afterwards.
#pragma once

#include <memory>

#include "scene/objects/object.h"

template <class T>
class zA_ObjectHandle {
public:
    zA_ObjectHandle() = default;
    explicit zA_ObjectHandle(T* pObject) : m_pObject(pObject)
    {
        if (pObject)
            m_life = static_cast<zR_Object*>(pObject)->GetLifeToken();
    }

    // Null once the object is destroyed (and for an empty handle).
    T* Get() const { return m_life.expired() ? nullptr : m_pObject; }

private:
    T* m_pObject = nullptr;
    std::weak_ptr<const void> m_life;
};
