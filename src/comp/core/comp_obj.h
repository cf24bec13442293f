/// Components: the counted objects that modules contribute (actors, engine objects, drivers, resource
/// managers), the serializable kind, the names of their classes in messages and the checked casts.
///
/// A component is born with the count 0; whoever creates it hands it out in a counted pointer, which
/// takes the first reference, and the last release destroys it through `Destroy`. Casts never take or
/// drop a reference: they answer a plain pointer that borrows the caller's reference.
/// `v3d_CompObjCast` reports an object of the wrong class (thrown when no handler is given);
/// `v3d_CompCast` answers null silently.
#pragma once

#include <type_traits>
#include <typeinfo>
#include <utility>

#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CCompSerCtx;

class v3d_CCompObj : public v3d_CUtilPtrBase {
public:
    v3d_CCompObj() noexcept = default;
    ~v3d_CCompObj() override = default;
};

/// A component that remembers the type strings it was created with and writes and reads its own state.
///
/// `Serialize` is one body for both directions: it asks the context `IsWriting` where it must, and
/// otherwise calls the two-way helpers of comp/state/ser_helpers.h in a fixed order, so that reading
/// consumes exactly what writing produced. Its info argument names the component in errors.
class v3d_CCompSerObj : public v3d_CCompObj {
public:
    /// The type name and type version (the build key of the creation request); the base ignores them.
    virtual void SetCompType(const v3d_CUtilStr& typeName, const v3d_CUtilStr& typeVersion);
    /// The base answers two empty strings.
    virtual void GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const;
    virtual void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) = 0;
};

/// A component holding one value, for handing a plain value (a stream, a table) through calls that
/// take components.
template <class T>
class v3d_CCompObjWrap : public v3d_CCompObj {
public:
    v3d_CCompObjWrap() = default;
    explicit v3d_CCompObjWrap(T value) : m_Value(std::move(value)) {}

    T m_Value{};
};

/// The platform's name of a class, "<empty-type-name>" when it gives none.
v3d_CUtilStr v3d_CompTypeName(const std::type_info& type);
/// The text that stands for the class of a null object.
v3d_CUtilStr v3d_CompNullTypeName();
/// The run-time class name of the object, "<null-pointer>" for null.
template <class T>
requires std::is_polymorphic_v<T> v3d_CUtilStr v3d_CompGetTypeName(const T* component) {
    return component != nullptr ? v3d_CompTypeName(typeid(*component)) : v3d_CompNullTypeName();
}
template <class T>
v3d_CUtilStr v3d_CompGetTypeName(const v3d_CUtilPtr<T>& component) {
    return v3d_CompGetTypeName(component.Get());
}
template <class T>
v3d_CUtilStr v3d_CompGetStaticTypeName() {
    return v3d_CompTypeName(typeid(T));
}

/// Reports "comp/core/comp_obj.factory.wrong_type": "[0:]Class "[1]" has runtime type "[2]" which
/// cannot be casted to "[3]".", with the type name, the run-time and the wanted class name.
void v3d_CompReportWrongType(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& typeName,
                             const v3d_CUtilStr& runtimeName, const v3d_CUtilStr& wantedName);

/// The object as a T; null for null or for an object of another class, without a message.
template <class T, class U>
T* v3d_CompCast(U* object) noexcept {
    return dynamic_cast<T*>(object);
}
template <class T, class U>
T* v3d_CompCast(const v3d_CUtilPtr<U>& object) noexcept {
    return dynamic_cast<T*>(object.Get());
}

/// The object as a T; null for null. An object of another class is reported as the wrong type with an
/// empty type name and gives null (thrown when the handler is null).
template <class T, class U>
T* v3d_CompObjCast(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, U* object) {
    if (object == nullptr) return nullptr;
    if (T* typed = dynamic_cast<T*>(object)) return typed;
    v3d_CompReportWrongType(handler, info, {}, v3d_CompGetTypeName(object), v3d_CompGetStaticTypeName<T>());
    return nullptr;
}
template <class T, class U>
T* v3d_CompObjCast(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilPtr<U>& object) {
    return v3d_CompObjCast<T>(handler, info, object.Get());
}
