#pragma once
// How designer fields are read from level data, written back, copied when an
// object is cloned, and searched for references.

#include "engine/core/Assets.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace wf {

using Json = nlohmann::ordered_json;

class GameObject;
class AssetStore;

/// Resolves a reference once every object of the file exists: returns the
/// handle of the wanted part of the named object, or an empty handle when it has none.
using RefResolver = Handle (*)(GameObject& object);

/// State of one level-data read: where we are, the errors so far, and the
/// references waiting for their targets.
struct ReadContext {
    struct PendingRef {
        RefBase* ref;
        std::string target;  ///< object id or path as written
        RefResolver resolve;
        std::string pointer;
        std::string wanted;  ///< type name, for the error message
    };
    std::string file;
    AssetStore* assets = nullptr;
    std::vector<std::string> errors;
    std::vector<PendingRef> refs;

    /// Records "file: pointer: reason".
    void error(const std::string& pointer, const std::string& reason);
};

using RefVisitor = std::function<void(RefBase&)>;

class FieldType {
public:
    virtual ~FieldType() = default;
    /// Type name shown to designers ("float", "Vec3", "list<Surface>", "ref<Transform>"…).
    virtual std::string name() const = 0;
    /// Reads `j` into `dst`; on a mismatch records an error at `pointer` and leaves dst as it was.
    virtual void read(const Json& j, void* dst, ReadContext& ctx, const std::string& pointer) const = 0;
    /// The value as level data (references as null or their target's name, assets as their path).
    virtual Json write(const void* src) const = 0;
    virtual void copy(const void* src, void* dst) const = 0;
    /// Calls f for every reference inside the value.
    virtual void visitRefs(void* /*value*/, const RefVisitor& /*f*/) const {}
    /// If `addr` lies inside the value at `p`, appends its sub-path ("[2].clip") and returns true.
    virtual bool locate(const void* p, const void* addr, std::string& /*path*/) const { return p == addr; }
};

/// Type description for field type T; specialised below and by records and enums.
template <class T, class Enable = void>
struct FieldTraits;

/// Field types given by partial specialisations of their own (not records).
template <class T>
struct IsTemplateField : std::false_type {};
template <class E>
struct IsTemplateField<std::vector<E>> : std::true_type {};
template <class T>
struct IsTemplateField<Ref<T>> : std::true_type {};
template <class T>
struct IsTemplateField<Asset<T>> : std::true_type {};

template <class T>
const FieldType& fieldType() {
    static const typename FieldTraits<T>::Type type;
    return type;
}

/// Base for value types that copy by assignment.
template <class T>
class ValueFieldType : public FieldType {
public:
    void copy(const void* src, void* dst) const override {
        *static_cast<T*>(dst) = *static_cast<const T*>(src);
    }
};

std::string jsonTypeName(const Json& j);
/// An object key as one JSON pointer token ("a/b" gives "a~1b").
std::string jsonPointerToken(const std::string& key);

namespace detail {
bool readFloat(const Json& j, float& out);
bool readVec(const Json& j, float* out, int n);
bool readColor(const Json& j, Color& out);
Json writeColor(const Color& c);
}  // namespace detail

/// Scalars, vectors, rotations (Euler degrees in level data) and colours; defined in Field.cpp.
template <class T>
struct SimpleFieldType final : ValueFieldType<T> {
    std::string name() const override;
    void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override;
    Json write(const void* src) const override;
};

template <>
struct FieldTraits<bool> {
    using Type = SimpleFieldType<bool>;
};
template <>
struct FieldTraits<int> {
    using Type = SimpleFieldType<int>;
};
template <>
struct FieldTraits<float> {
    using Type = SimpleFieldType<float>;
};
template <>
struct FieldTraits<std::string> {
    using Type = SimpleFieldType<std::string>;
};
template <>
struct FieldTraits<Vec2> {
    using Type = SimpleFieldType<Vec2>;
};
template <>
struct FieldTraits<Vec3> {
    using Type = SimpleFieldType<Vec3>;
};
template <>
struct FieldTraits<Vec4> {
    using Type = SimpleFieldType<Vec4>;
};
template <>
struct FieldTraits<Quat> {
    using Type = SimpleFieldType<Quat>;
};
template <>
struct FieldTraits<Color> {
    using Type = SimpleFieldType<Color>;
};
/// 4×4 matrices: 16 numbers, row by row.
template <>
struct FieldTraits<Mat4> {
    using Type = SimpleFieldType<Mat4>;
};

template <>
struct FieldTraits<AnimationCurve> {
    struct Type final : ValueFieldType<AnimationCurve> {
        std::string name() const override { return "AnimationCurve"; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override;
        Json write(const void* src) const override;
    };
};

template <>
struct FieldTraits<Gradient> {
    struct Type final : ValueFieldType<Gradient> {
        std::string name() const override { return "Gradient"; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override;
        Json write(const void* src) const override;
    };
};

/// Lists: a JSON array of the element type.
template <class E>
struct FieldTraits<std::vector<E>> {
    struct Type final : ValueFieldType<std::vector<E>> {
        std::string name() const override { return "list<" + fieldType<E>().name() + ">"; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override {
            if (!j.is_array()) {
                ctx.error(ptr, "expected a list, got " + jsonTypeName(j));
                return;
            }
            auto& v = *static_cast<std::vector<E>*>(dst);
            v.assign(j.size(), E{});
            for (size_t i = 0; i < j.size(); ++i)
                fieldType<E>().read(j[i], &v[i], ctx, ptr + "/" + std::to_string(i));
        }
        Json write(const void* src) const override {
            Json out = Json::array();
            for (const E& e : *static_cast<const std::vector<E>*>(src))
                out.push_back(fieldType<E>().write(&e));
            return out;
        }
        void visitRefs(void* p, const RefVisitor& f) const override {
            for (E& e : *static_cast<std::vector<E>*>(p)) fieldType<E>().visitRefs(&e, f);
        }
        bool locate(const void* p, const void* addr, std::string& path) const override {
            const auto& v = *static_cast<const std::vector<E>*>(p);
            for (size_t i = 0; i < v.size(); ++i) {
                std::string sub;
                if (fieldType<E>().locate(&v[i], addr, sub)) {
                    path += "[" + std::to_string(i) + "]" + sub;
                    return true;
                }
            }
            return false;
        }
    };
};

std::string componentTypeNameOf(std::type_index type);
Json describeRefTarget(const RefBase& ref);

/// References to objects, transforms or components: the target object's id or
/// its path of names from the file's root ("Player/Pivot"); null for none.
template <class T>
struct FieldTraits<Ref<T>> {
    struct Type final : ValueFieldType<Ref<T>> {
        std::string name() const override {
            if constexpr (std::is_same_v<T, GameObject>)
                return "ref<GameObject>";
            else
                return "ref<" + componentTypeNameOf(typeid(T)) + ">";
        }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override {
            auto& r = *static_cast<Ref<T>*>(dst);
            if (j.is_null()) {
                r = nullptr;
                return;
            }
            if (!j.is_string() || j.get<std::string>().empty()) {
                ctx.error(ptr, "expected the id or path of an object, or null, got " + jsonTypeName(j));
                return;
            }
            ctx.refs.push_back({&r, j.get<std::string>(), &resolveTarget, ptr, name()});
        }
        Json write(const void* src) const override {
            return describeRefTarget(*static_cast<const RefBase*>(src));
        }
        void visitRefs(void* p, const RefVisitor& f) const override { f(*static_cast<RefBase*>(p)); }

    private:
        static Handle resolveTarget(GameObject& o);
    };
};

/// Assets: a path relative to the content folder, or null.
template <class T>
struct FieldTraits<Asset<T>> {
    struct Type final : ValueFieldType<Asset<T>> {
        std::string name() const override { return "asset<" + assetTypeName<T>() + ">"; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override {
            auto& a = *static_cast<Asset<T>*>(dst);
            if (j.is_null()) {
                a = {};
                return;
            }
            if (!j.is_string()) {
                ctx.error(
                    ptr, "expected the path of a " + assetTypeName<T>() + " or null, got " + jsonTypeName(j));
                return;
            }
            if (!ctx.assets) return;  // describing types only
            try {
                a = ctx.assets->load<T>(j.get<std::string>());
            } catch (const std::exception& e) {
                ctx.error(ptr, e.what());
            }
        }
        Json write(const void* src) const override {
            const auto& a = *static_cast<const Asset<T>*>(src);
            return a ? Json(a.path()) : Json(nullptr);
        }
    };
};

}  // namespace wf
