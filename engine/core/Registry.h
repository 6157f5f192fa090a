#pragma once
// The component registry: every component type (and plain record type) that
// level data can name, with its designer fields in declaration order and the
// operations callable by name. Each type registers once, next to its definition,
// every member under its own name:
//
//   namespace {
//   const wf::Registration<JumpButton> reg("JumpButton", [](auto& t) {
//       WF_FIELDS(t, JumpTimeout, JumpHeight);  // designer fields, in declaration order
//       WF_STATE(t, lastJump);                  // runtime state, readable by traces and tests
//       WF_OPS(t, Jump);                        // operations callable by name
//   });
//   }
//
// A member whose registered name differs from its C++ name (rare) uses the
// long form: t.field("name", &T::member).

#include "engine/core/Component.h"
#include "engine/core/Field.h"
#include "engine/core/GameObject.h"
#include "engine/core/NearName.h"
#include "engine/core/Routine.h"
#include "engine/core/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace wf {

struct FieldInfo {
    std::string name;
    const FieldType& (*type)() = nullptr;  ///< resolved on use, so registration order does not matter
    std::function<void*(void*)> access;    ///< owner (Component* or record*) to field address
    bool designer = true;                  ///< false: runtime state, readable but not set by level data
};

struct OperationInfo {
    std::string name;
    std::string argument;  ///< "" for none, else the argument type name
    /// Calls the operation; a routine operation is started on the component.
    std::function<void(Component&, const Value&)> call;
    bool isRoutine = false;
};

/// A designer value that loads but cannot work, found by a type's check at load time.
struct FieldProblem {
    std::string field;   ///< the field's name, as level data writes it
    std::string reason;  ///< the same words the run time would log
};

/// Looks at a freshly loaded component (or record) and adds what is wrong with its values.
using FieldCheck = std::function<void(const void* owner, std::vector<FieldProblem>& problems)>;

struct TypeInfo {
    std::string name;
    /// Records only: the type whose fields hold it, when the name is that type's own ("Door" for
    /// Door's "Doors"); empty for a name shared by the whole game. Two owners may use one name.
    std::string owner;
    std::type_index type = typeid(void);
    std::optional<std::type_index> base;  ///< registered base whose fields and operations come first
    bool isRecord = false;
    bool isEnum = false;
    std::vector<std::pair<std::string, int>> enumValues;
    unsigned hooks = 0;
    std::function<std::unique_ptr<Component>()> create;  ///< components only
    std::function<std::shared_ptr<void>()> makeRecord;   ///< records only: a default-made value
    std::vector<FieldInfo> ownFields;
    std::vector<OperationInfo> ownOps;
    std::vector<FieldCheck> ownChecks;

    /// Every problem that this type's checks and its bases' find in `owner`.
    std::vector<FieldProblem> problems(const void* owner) const;

    /// Fields of the registered bases, then this type's, in declaration order.
    std::vector<const FieldInfo*> fields() const;
    const FieldInfo* field(const std::string& name) const;
    const OperationInfo* op(const char* name) const;
    const OperationInfo* op(const std::string& name) const { return op(name.c_str()); }
    std::vector<const OperationInfo*> ops() const;
    /// The name the registry knows it by: "Owner.Name" for an owned record, else the name.
    std::string scopedName() const { return owner.empty() ? name : owner + "." + name; }
};

class Registry {
public:
    static Registry& instance();
    /// Adds a type; throws std::logic_error when another type already has its scoped name.
    void add(TypeInfo info);
    /// A type by its scoped name (see TypeInfo::scopedName).
    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(std::type_index type) const;
    /// Every registered type, by name.
    std::vector<const TypeInfo*> all() const;
    /// Names of the registered component types that level data can add (not abstract), for hints.
    std::vector<std::string> componentNames() const;
    /// The registry as JSON: types with fields (name, type, default) and operations.
    Json describe() const;

private:
    std::map<std::string, TypeInfo> byName_;
    std::map<std::type_index, std::string> byType_;
};

namespace detail {

template <class Owner>
void* ownerCast(void* p) {
    if constexpr (std::is_base_of_v<Component, Owner>)
        return static_cast<Owner*>(static_cast<Component*>(p));
    else
        return static_cast<Owner*>(p);
}

template <class A>
using ArgOf = std::remove_cvref_t<A>;

template <class A>
std::string argumentName() {
    using U = ArgOf<A>;
    if constexpr (std::is_same_v<U, float>)
        return "float";
    else if constexpr (std::is_same_v<U, int>)
        return "int";
    else if constexpr (std::is_same_v<U, bool>)
        return "bool";
    else if constexpr (std::is_same_v<U, std::string>)
        return "string";
    else if constexpr (std::is_same_v<U, Vec3>)
        return "Vec3";
    else if constexpr (std::is_same_v<U, Ref<GameObject>>)
        return "GameObject";
    else
        return "value";
}

void startRoutineOn(Component& c, Routine r, const std::string& name);

}  // namespace detail

/// Describes type T's fields and operations; used inside a Registration.
template <class T>
class TypeBuilder {
public:
    using Owner = T;

    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A designer field, in declaration order.
    template <class M>
    TypeBuilder& field(const std::string& name, M T::*member) {
        return add(name, member, true);
    }
    /// Public runtime state: readable by traces and tests, not set by level data.
    template <class M>
    TypeBuilder& state(const std::string& name, M T::*member) {
        return add(name, member, false);
    }
    /// An operation callable by name (message, invocation, UI binding, routine).
    template <class R, class... A>
    TypeBuilder& op(const std::string& name, R (T::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "operations take at most one argument");
        OperationInfo o;
        o.name = name;
        o.isRoutine = std::is_same_v<R, Routine>;
        if constexpr (sizeof...(A) == 1) o.argument = (detail::argumentName<A>(), ...);
        o.call = [fn, name](Component& c, const Value& v) {
            T& self = static_cast<T&>(c);
            if constexpr (std::is_same_v<R, Routine>) {
                if constexpr (sizeof...(A) == 0)
                    detail::startRoutineOn(c, (self.*fn)(), name);
                else
                    detail::startRoutineOn(c, (self.*fn)(v.as<detail::ArgOf<A>>()...), name);
            } else {
                if constexpr (sizeof...(A) == 0)
                    (self.*fn)();
                else
                    (self.*fn)(v.as<detail::ArgOf<A>>()...);
            }
        };
        info_.ownOps.push_back(std::move(o));
        return *this;
    }
    /// A check of loaded values, run by the loader so that level data the run time would refuse is
    /// refused at load (and by --check) with its file and pointer: fn(const T&, problems).
    template <class F>
    TypeBuilder& check(F fn) {
        info_.ownChecks.push_back([fn](const void* owner, std::vector<FieldProblem>& problems) {
            fn(*static_cast<const T*>(detail::ownerCast<T>(const_cast<void*>(owner))), problems);
        });
        return *this;
    }
    /// Fields and operations of registered base B come before this type's.
    template <class B>
    TypeBuilder& base() {
        info_.base = std::type_index(typeid(B));
        return *this;
    }

private:
    template <class M>
    TypeBuilder& add(const std::string& name, M T::*member, bool designer) {
        FieldInfo f;
        f.name = name;
        f.type = &fieldType<M>;
        f.access = [member](void* owner) -> void* {
            return &(static_cast<T*>(detail::ownerCast<T>(owner))->*member);
        };
        f.designer = designer;
        info_.ownFields.push_back(std::move(f));
        return *this;
    }
    TypeInfo& info_;
};

/// Registers component type T (default-constructible) under `name`.
template <class T>
struct Registration {
    template <class Describe>
    Registration(const char* name, Describe describe) {
        static_assert(std::is_base_of_v<Component, T>);
        TypeInfo info;
        info.name = name;
        info.type = typeid(T);
        info.hooks = hookBitsOf<T>();
        if constexpr (!std::is_abstract_v<T>)
            info.create = [] { return std::unique_ptr<Component>(new T()); };
        TypeBuilder<T> b(info);
        describe(b);
        Registry::instance().add(std::move(info));
    }
};

/// Registers a plain record type (a struct of designer data held in lists or fields). With an
/// owner the name is scoped to that type, so two components may each have a record of one name.
template <class T>
struct RecordRegistration {
    template <class Describe>
    RecordRegistration(const char* name, Describe describe) : RecordRegistration("", name, describe) {}
    template <class Describe>
    RecordRegistration(const char* owner, const char* name, Describe describe) {
        TypeInfo info;
        info.name = name;
        info.owner = owner;
        info.type = typeid(T);
        info.isRecord = true;
        info.makeRecord = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
        TypeBuilder<T> b(info);
        describe(b);
        Registry::instance().add(std::move(info));
    }
};

/// Registers the names of an enum's values; level data may give either the name or the number.
template <class E>
struct EnumRegistration {
    EnumRegistration(const char* name, std::vector<std::pair<std::string, int>> values) {
        TypeInfo info;
        info.name = name;
        info.type = typeid(E);
        info.isEnum = true;
        info.enumValues = std::move(values);
        Registry::instance().add(std::move(info));
    }
};

namespace detail {
void readRecord(const TypeInfo& info, const Json& j, void* dst, ReadContext& ctx, const std::string& ptr);
Json writeRecord(const TypeInfo& info, const void* src);
const TypeInfo& requireType(std::type_index type, const char* what);
bool locateInFields(const TypeInfo& info, const void* owner, const void* addr, std::string& path);
}  // namespace detail

/// Records: a JSON object with the record's fields; copied by assignment.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_class_v<T> && !IsTemplateField<T>::value &&
                                       !std::is_base_of_v<Component, T>>> {
    struct Type final : ValueFieldType<T> {
        std::string name() const override { return info().name; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override {
            detail::readRecord(info(), j, dst, ctx, ptr);
        }
        Json write(const void* src) const override { return detail::writeRecord(info(), src); }
        void visitRefs(void* p, const RefVisitor& f) const override {
            for (const FieldInfo* fi : info().fields()) fi->type().visitRefs(fi->access(p), f);
        }
        bool locate(const void* p, const void* addr, std::string& path) const override {
            return detail::locateInFields(info(), p, addr, path);
        }

    private:
        static const TypeInfo& info() { return detail::requireType(typeid(T), "record"); }
    };
};

/// Enums: the value's registered name or its number.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    struct Type final : ValueFieldType<E> {
        std::string name() const override { return info().name; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override {
            E& v = *static_cast<E*>(dst);
            if (j.is_number_integer()) {
                // A number must name one of the values: anything else would reach a switch
                // over the enum with no case for it.
                for (auto& [n, value] : info().enumValues)
                    if (j.get<long long>() == value) {
                        v = static_cast<E>(value);
                        return;
                    }
            }
            if (j.is_string()) {
                for (auto& [n, value] : info().enumValues)
                    if (n == j.get<std::string>()) {
                        v = static_cast<E>(value);
                        return;
                    }
            }
            std::string names;
            for (auto& [n, value] : info().enumValues) names += (names.empty() ? "" : ", ") + n;
            ctx.error(ptr, "expected one of " + names + " (or its number), got " + j.dump());
        }
        Json write(const void* src) const override {
            const int v = static_cast<int>(*static_cast<const E*>(src));
            for (auto& [n, value] : info().enumValues)
                if (value == v) return n;
            return v;
        }

    private:
        static const TypeInfo& info() { return detail::requireType(typeid(E), "enum"); }
    };
};

template <class T>
Handle FieldTraits<Ref<T>>::Type::resolveTarget(GameObject& o) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return o.handle();
    } else {
        if (auto r = o.getComponent<T>()) return r.handle();
        return {};
    }
}

}  // namespace wf

// WF_FIELDS(t, a, b, …) registers each member under its own name; WF_STATE and
// WF_OPS likewise for runtime state and operations. Up to 256 names a call.
#define WF_DETAIL_PARENS ()
#define WF_DETAIL_EXPAND(...) \
    WF_DETAIL_EXPAND4(WF_DETAIL_EXPAND4(WF_DETAIL_EXPAND4(WF_DETAIL_EXPAND4(__VA_ARGS__))))
#define WF_DETAIL_EXPAND4(...) \
    WF_DETAIL_EXPAND3(WF_DETAIL_EXPAND3(WF_DETAIL_EXPAND3(WF_DETAIL_EXPAND3(__VA_ARGS__))))
#define WF_DETAIL_EXPAND3(...) \
    WF_DETAIL_EXPAND2(WF_DETAIL_EXPAND2(WF_DETAIL_EXPAND2(WF_DETAIL_EXPAND2(__VA_ARGS__))))
#define WF_DETAIL_EXPAND2(...) \
    WF_DETAIL_EXPAND1(WF_DETAIL_EXPAND1(WF_DETAIL_EXPAND1(WF_DETAIL_EXPAND1(__VA_ARGS__))))
#define WF_DETAIL_EXPAND1(...) __VA_ARGS__
#define WF_DETAIL_FOR_EACH(how, t, ...) \
    __VA_OPT__(WF_DETAIL_EXPAND(WF_DETAIL_FOR_EACH_STEP(how, t, __VA_ARGS__)))
#define WF_DETAIL_FOR_EACH_STEP(how, t, name, ...)                      \
    (t).how(#name, &std::remove_reference_t<decltype(t)>::Owner::name); \
    __VA_OPT__(WF_DETAIL_FOR_EACH_AGAIN WF_DETAIL_PARENS(how, t, __VA_ARGS__))
#define WF_DETAIL_FOR_EACH_AGAIN() WF_DETAIL_FOR_EACH_STEP

#define WF_FIELDS(t, ...) WF_DETAIL_FOR_EACH(field, t, __VA_ARGS__)
#define WF_STATE(t, ...) WF_DETAIL_FOR_EACH(state, t, __VA_ARGS__)
#define WF_OPS(t, ...) WF_DETAIL_FOR_EACH(op, t, __VA_ARGS__)
