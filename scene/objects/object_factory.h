// The process-wide registry of object kinds: every scene object that is made
// by a kind name (module files, the script API, cloning) comes from here.
#pragma once

#include <functional>
#include <string>
#include <vector>

class zR_Object;

// Answers a new default-constructed object of one kind, owned by the caller.
using zR_ObjectMaker = std::function<zR_Object*()>;

class zR_ObjectFactory {
public:
    // Replaces an earlier maker of the same kind.
    static void Register(const std::string& sKind, zR_ObjectMaker maker);
    // Null, and nothing logged, for a kind that is not registered.
    static zR_Object* Create(const std::string& sKind);
    static bool IsRegistered(const std::string& sKind);
    static size_t GetKindCount();
    // The kinds in the order they were first registered.
    static const std::vector<std::string>& GetKindOrder();
};

// A maker for the common case of a kind that is one class.
template <class T>
zR_ObjectMaker MakerOf()
{
    return [] { return static_cast<zR_Object*>(new T()); };
}

void RegisterObjectType(const std::string& sKind, zR_ObjectMaker maker);

// A new object of the source's kind, named by the source's name and the
// suffix, with the source's saved properties (no run-time state) and, when
// recursive, clones of its children in order. It sits in neither scene tree.
// Null for a null source or an unregistered kind; a child that cannot be
// cloned is left out.
zR_Object* CloneObject(zR_Object* pSource, const std::string& sSuffix, bool bRecursive);
