// The process-wide map from object names to objects. It owns nothing: an
// object keeps its own entry current as it is renamed, attached and destroyed.
#pragma once

#include <string>
#include <string_view>

class zR_Object;

class zR_NameRegistry {
public:
    // The name now stands for the object (the newest wins).
    static void Register(const std::string& sName, zR_Object* pObject);
    // Drops the name's entry only while it still stands for this object, so a
    // living object registered later under the same name stays findable.
    static void Release(const std::string& sName, const zR_Object* pObject);
    // Null when the name is absent.
    static zR_Object* Find(std::string_view sName);
    static size_t GetSize();
    // Forgets every entry; for tests that start from nothing.
    static void Clear();
};
