// Authored fields and bindable operations of a component type, in one table next to its class.
// The scene loader sets fields from JSON, Instantiate copies them, buttons and Invoke call operations.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace freeride {

using Json = nlohmann::json;

// A field or value that cannot be loaded. The loader adds the file and object path.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Per-load state: reference resolution is deferred until every object of the scene exists.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // The object at `path` (slash-separated names from the scene root), or null.
  virtual GameObject* FindObject(const std::string& path) = 0;
  // Named assets (audio clips, mixers …) registered by the platform modules; null when unknown.
  virtual Object* FindAsset(std::type_index type, const std::string& name) = 0;
  // Runs `fn` once every object exists; it may throw LoadError.
  virtual void Defer(std::function<void()> fn) = 0;
};

// Old object id -> its copy, while Instantiate remaps references inside the copied tree.
using RefRemap = std::unordered_map<uint64_t, Object*>;

// How a field type is read from scene data and copied by Instantiate. Specialise for new types.
template <class F, class = void>
struct FieldTraits;

template <class F>
struct FieldTraits<F, std::enable_if_t<std::is_arithmetic_v<F>>> {
  static void Load(F& out, const Json& j, LoadContext&) {
    if constexpr (std::is_same_v<F, bool>) {
      if (!j.is_boolean()) throw LoadError("expected true or false");
      out = j.get<bool>();
    } else if constexpr (std::is_integral_v<F>) {
      if (!j.is_number_integer()) throw LoadError("expected an integer");
      auto v = j.get<long long>();
      if (v < static_cast<long long>(std::numeric_limits<F>::min()) ||
          v > static_cast<long long>(std::numeric_limits<F>::max()))
        throw LoadError("integer out of range");
      out = static_cast<F>(v);
    } else {
      if (!j.is_number()) throw LoadError("expected a number");
      out = j.get<F>();
    }
  }
  static void Copy(F& dst, const F& src, const RefRemap&) { dst = src; }
};

template <>
struct FieldTraits<std::string> {
  static void Load(std::string& out, const Json& j, LoadContext&) {
    if (!j.is_string()) throw LoadError("expected a string");
    out = j.get<std::string>();
  }
  static void Copy(std::string& dst, const std::string& src, const RefRemap&) { dst = src; }
};

namespace detail {
inline std::vector<float> Floats(const Json& j, size_t minCount, size_t maxCount, const char* what) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
    throw LoadError(std::string("expected ") + what);
  std::vector<float> v;
  for (auto& e : j) {
    if (!e.is_number()) throw LoadError(std::string("expected ") + what);
    v.push_back(e.get<float>());
  }
  return v;
}
}  // namespace detail

template <>
struct FieldTraits<Vector3> {
  static void Load(Vector3& out, const Json& j, LoadContext&) {
    auto v = detail::Floats(j, 3, 3, "[x, y, z]");
    out = {v[0], v[1], v[2]};
  }
  static void Copy(Vector3& dst, const Vector3& src, const RefRemap&) { dst = src; }
};

template <>
struct FieldTraits<Vector2> {
  static void Load(Vector2& out, const Json& j, LoadContext&) {
    auto v = detail::Floats(j, 2, 2, "[x, y]");
    out = {v[0], v[1]};
  }
  static void Copy(Vector2& dst, const Vector2& src, const RefRemap&) { dst = src; }
};

// Colours as [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
  static void Load(Color& out, const Json& j, LoadContext&);
  static void Copy(Color& dst, const Color& src, const RefRemap&) { dst = src; }
};

// Enums name their members: template<> struct EnumNames<E> { static constexpr std::array values = {...}; }
// with std::pair<const char*, E> entries. Scene data may give the name or the number.
template <class E>
struct EnumNames;

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Load(E& out, const Json& j, LoadContext&) {
    if (j.is_string()) {
      for (auto& [name, value] : EnumNames<E>::values)
        if (j.get<std::string>() == name) {
          out = value;
          return;
        }
      throw LoadError("unknown enum value '" + j.get<std::string>() + "'");
    }
    if (j.is_number_integer()) {
      auto n = j.get<long long>();
      for (auto& [name, value] : EnumNames<E>::values)
        if (static_cast<long long>(value) == n) {
          out = value;
          return;
        }
      throw LoadError("enum value out of range");
    }
    throw LoadError("expected an enum name");
  }
  static void Copy(E& dst, const E& src, const RefRemap&) { dst = src; }
};

template <class E>
const char* EnumName(E value) {
  for (auto& [name, v] : EnumNames<E>::values)
    if (v == value) return name;
  return "";
}

namespace detail {
template <class T>
T* RefTarget(GameObject* obj) {
  if constexpr (std::is_same_v<T, GameObject>) {
    return obj;
  } else {
    return obj->GetComponent<T>();
  }
}
}  // namespace detail

// A reference names a scene object by path (null allowed); a component reference takes that
// object's component of the type. Assets (types that are not scene objects) are named plainly.
template <class T>
struct FieldTraits<Ref<T>> {
  static void Load(Ref<T>& out, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_string()) throw LoadError("expected an object path or null");
    std::string path = j.get<std::string>();
    if constexpr (std::is_base_of_v<Component, T> || std::is_same_v<T, GameObject>) {
      ctx.Defer([&out, path, &ctx] {
        GameObject* obj = ctx.FindObject(path);
        if (!obj) throw LoadError("no object at path '" + path + "'");
        T* target = detail::RefTarget<T>(obj);
        if (!target) throw LoadError("object '" + path + "' has no component of the referenced type");
        out = target;
      });
    } else {
      Object* asset = ctx.FindAsset(std::type_index(typeid(T)), path);
      if (!asset) throw LoadError("unknown asset '" + path + "'");
      out = static_cast<T*>(asset);
    }
  }
  static void Copy(Ref<T>& dst, const Ref<T>& src, const RefRemap& map) {
    auto it = map.find(src.id());
    if (it == map.end()) {
      dst = src;
      return;
    }
    if constexpr (std::is_base_of_v<Object, T>) {
      dst = dynamic_cast<T*>(it->second);
    }
  }
};

template <class F>
struct FieldTraits<std::vector<F>> {
  static void Load(std::vector<F>& out, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) throw LoadError("expected a list");
    out.clear();
    out.resize(j.size());  // sized once: deferred references point into stable elements
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<F>::Load(out[i], j[i], ctx);
      } catch (const LoadError& e) {
        throw LoadError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static void Copy(std::vector<F>& dst, const std::vector<F>& src, const RefRemap& map) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) FieldTraits<F>::Copy(dst[i], src[i], map);
  }
};

// ---------------------------------------------------------------------------------------------------
// Operations

using OpArg = std::variant<std::monostate, bool, int, float, std::string>;
enum class ArgKind { None, Bool, Int, Float, String };

std::string DescribeArg(const OpArg& arg);

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, LoadContext&)> load;
  std::function<void(Component&, const Component&, const RefRemap&)> copy;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // FrameHook bits of the per-frame hooks the type declares; the frame loop skips the others, which are
  // Component's empty ones.
  uint8_t frameHooks = kAllFrameHooks;

  const FieldInfo* FindField(std::string_view n) const;
  const OpInfo* FindOp(std::string_view n) const;
};

namespace detail {
template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
}
}  // namespace detail

namespace detail {
// Which per-frame hooks T (or a class between it and Component) declares. A hook that a derived class
// cannot see (declared private, or T is final or ambiguous) counts as declared, so it is always called.
template <class T, bool = std::is_final_v<T>>
struct FrameHookProbe : T {
  template <class P = FrameHookProbe>
  static constexpr uint8_t Bits() {
    uint8_t bits = 0;
    if constexpr (requires { &P::FixedUpdate; }) {
      if (!std::is_same_v<decltype(&P::FixedUpdate), void (Component::*)()>) bits |= kFixedUpdateHook;
    } else {
      bits |= kFixedUpdateHook;
    }
    if constexpr (requires { &P::Update; }) {
      if (!std::is_same_v<decltype(&P::Update), void (Component::*)()>) bits |= kUpdateHook;
    } else {
      bits |= kUpdateHook;
    }
    if constexpr (requires { &P::LateUpdate; }) {
      if (!std::is_same_v<decltype(&P::LateUpdate), void (Component::*)()>) bits |= kLateUpdateHook;
    } else {
      bits |= kLateUpdateHook;
    }
    return bits;
  }
};
template <class T>
struct FrameHookProbe<T, true> {
  static constexpr uint8_t Bits() { return kAllFrameHooks; }
};
}  // namespace detail

template <class T>
class TypeTable {
 public:
  explicit TypeTable(ComponentType& type) : type_(type) {}

  template <class F>
  TypeTable& Field(std::string name, F T::*member) {
    type_.fields.push_back(FieldInfo{std::move(name),
                                     [member](Component& c, const Json& j, LoadContext& ctx) {
                                       FieldTraits<F>::Load(static_cast<T&>(c).*member, j, ctx);
                                     },
                                     [member](Component& dst, const Component& src, const RefRemap& map) {
                                       FieldTraits<F>::Copy(static_cast<T&>(dst).*member,
                                                            static_cast<const T&>(src).*member, map);
                                     }});
    return *this;
  }

  TypeTable& Op(std::string name, void (T::*fn)()) {
    type_.ops.push_back(OpInfo{std::move(name), ArgKind::None,
                               [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class A>
  TypeTable& Op(std::string name, void (T::*fn)(A)) {
    using D = std::decay_t<A>;
    type_.ops.push_back(OpInfo{std::move(name), detail::ArgKindOf<A>(), [fn](Component& c, const OpArg& arg) {
                                 (static_cast<T&>(c).*fn)(std::get<D>(arg));
                               }});
    return *this;
  }

 private:
  ComponentType& type_;
};

// Every component type the scenes may name. Modules register theirs in one function each.
class ComponentRegistry {
 public:
  // The registry the host and tests fill once for the process.
  static ComponentRegistry* Instance();

  // T needs `static void Describe(TypeTable<T>&)`. Registering the same type again is a no-op.
  template <class T>
  void Register(std::string name) {
    if (byIndex_.count(typeid(T))) return;
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    type->type = typeid(T);
    type->create = [] { return std::make_unique<T>(); };
    type->frameHooks = detail::FrameHookProbe<T>::Bits();
    TypeTable<T> table(*type);
    T::Describe(table);
    Add(std::move(type));
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;

  // Runs operation `op` of `component` with `arg`; false (with a reason) when it does not fit.
  static bool Call(Component& component, std::string_view op, const OpArg& arg, std::string* why = nullptr);

 private:
  void Add(std::unique_ptr<ComponentType> type);
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::unordered_map<std::type_index, ComponentType*> byIndex_;
};

// A persistent call authored on a button or slider: target object, component type, operation and an
// optional fixed argument. Without a fixed argument, a slider passes its value to a float operation.
struct PersistentCall {
  Ref<GameObject> target;
  std::string type;  // "GameObject" for the object's own SetActive
  std::string op;
  OpArg arg;
  bool hasArg = false;

  // Runs the call; `dynamicValue` is what a slider hands over. Unknown targets log an error.
  void Run(const OpArg& dynamicValue = {}) const;
};

template <>
struct FieldTraits<PersistentCall> {
  static void Load(PersistentCall& out, const Json& j, LoadContext& ctx);
  static void Copy(PersistentCall& dst, const PersistentCall& src, const RefRemap& map);
};

}  // namespace freeride
