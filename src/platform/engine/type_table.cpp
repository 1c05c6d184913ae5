/*
 * Reads colours and persistent calls from scene JSON, and finds and runs component operations by
 * name. An authored call is checked in two steps: its shape at once, its target and operation in a
 * deferred function, once the scene's objects exist. Run looks the component and operation up
 * again, then goes through ComponentRegistry::Call, which compares argument kinds before invoking
 * anything. Component types must be registered before then, since the deferred check and Run both
 * search the current World's registry.
 */
#include "platform/engine/type_table.h"

#include <fmt/format.h>

#include "platform/engine/guard.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {

void FieldTraits<Color>::Load(Color& out, const Json& j, LoadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Reads the two digits at `at` as one byte scaled to 0..1: "80" gives 8 * 16 + 0 = 128, so
    // about 0.502.
    auto hex = [&](size_t at) {
      unsigned v = 0;
      for (size_t i = at; i < at + 2; ++i) {
        char c = s[i];
        v *= 16;
        if (c >= '0' && c <= '9')
          v += c - '0';
        else if (c >= 'a' && c <= 'f')
          v += c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
          v += c - 'A' + 10;
        else
          throw LoadError("expected a colour like #RRGGBB");
      }
      return v / 255.f;
    };
    // Length and '#' are checked before any digit is read, which keeps s[i] inside the string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') throw LoadError("expected a colour like #RRGGBB");
    out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
    return;
  }
  auto v = detail::Floats(j, 3, 4, "[r, g, b] or [r, g, b, a]");
  out = {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.f};
}

std::string DescribeArg(const OpArg& arg) {
  return std::visit(
      [](auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return "";
        else if constexpr (std::is_same_v<V, bool>)
          return v ? "true" : "false";
        else
          return fmt::format("{}", v);
      },
      arg);
}

const FieldInfo* ComponentType::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* ComponentType::FindOp(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

ComponentRegistry* ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return &registry;
}

void ComponentRegistry::Add(std::unique_ptr<ComponentType> type) {
  // byName_ owns the type and byIndex_ only points at it.
  byIndex_[type->type] = type.get();
  byName_[type->name] = std::move(type);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
  auto it = byIndex_.find(type);
  return it == byIndex_.end() ? nullptr : it->second;
}

namespace {
ArgKind KindOf(const OpArg& arg) {
  // Works only while ArgKind keeps the order of OpArg's alternatives: a float sits at index 3,
  // which is ArgKind::Float. Change both together.
  return static_cast<ArgKind>(arg.index());
}
}  // namespace

bool ComponentRegistry::Call(Component& component, std::string_view op, const OpArg& arg, std::string* why) {
  const ComponentType* type = component.type();
  const OpInfo* info = type ? type->FindOp(op) : nullptr;
  if (!info) {
    if (why) *why = fmt::format("{} has no operation '{}'", type ? type->name : "component", op);
    return false;
  }
  // Kinds must match exactly, with no int to float conversion here; the std::get in a stored
  // one-argument operation would throw on another alternative.
  if (info->arg != KindOf(arg)) {
    if (why) *why = fmt::format("{}.{} takes another argument", type->name, op);
    return false;
  }
  Guarded(&component, info->name.c_str(), [&] { info->call(component, arg); });
  return true;
}

// ---- persistent calls

namespace {

Component* FindComponentOfType(GameObject& obj, const ComponentType& type) {
  // Compares the exact dynamic type, so a component of a class derived from `type` does not match.
  // An object already marked for destruction yields null.
  for (auto& c : obj.components())
    if (std::type_index(typeid(*c)) == type.type && !obj.destroyRequested()) return c.get();
  return nullptr;
}

OpArg ParseArg(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  // Integers go before the general number test, which also accepts them: 3 becomes an int, 3.0 a
  // float, and 2147483648 is refused.
  if (j.is_number_integer()) {
    auto v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) throw LoadError("argument out of range");
    return static_cast<int>(v);
  }
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  throw LoadError("argument must be a bool, number or string");
}

}  // namespace

void FieldTraits<PersistentCall>::Load(PersistentCall& out, const Json& j, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("target") || !j.contains("op"))
    throw LoadError("expected {\"target\": PATH, \"type\": TYPE, \"op\": NAME[, \"arg\": VALUE]}");
  if (!j["target"].is_string() || !j["op"].is_string() || (j.contains("type") && !j["type"].is_string()))
    throw LoadError("target, type and op must be strings");
  out.type = j.value("type", "GameObject");
  out.op = j["op"].get<std::string>();
  out.hasArg = j.contains("arg");
  if (out.hasArg) out.arg = ParseArg(j["arg"]);
  std::string path = j["target"].get<std::string>();
  // Holds `out` and `ctx` by reference, so both must stay alive and in place until the deferred
  // function runs.
  ctx.Defer([&out, path, &ctx] {
    GameObject* obj = ctx.FindObject(path);
    if (!obj) throw LoadError("no object at path '" + path + "'");
    out.target = obj;
    if (out.type == "GameObject") {
      if (out.op != "SetActive") throw LoadError("GameObject has no bindable operation '" + out.op + "'");
      // Run reads this argument with std::get<bool> and no further check, so another kind has to
      // be stopped here.
      if (!out.hasArg || !std::holds_alternative<bool>(out.arg))
        throw LoadError("GameObject.SetActive needs a true or false argument");
      return;
    }
    const ComponentType* type = World::Get().registry().Find(out.type);
    if (!type) throw LoadError("unknown component type '" + out.type + "'");
    if (!FindComponentOfType(*obj, *type)) throw LoadError("object '" + path + "' has no " + out.type);
    const OpInfo* op = type->FindOp(out.op);
    if (!op) throw LoadError("unknown operation '" + out.op + "' on " + out.type);
    if (out.hasArg) {
      ArgKind given = KindOf(out.arg);
      // An integer literal may feed a float operation.
      if (op->arg == ArgKind::Float && given == ArgKind::Int) {
        out.arg = static_cast<float>(std::get<int>(out.arg));
        given = ArgKind::Float;
      }
      if (given != op->arg) throw LoadError(out.type + "." + out.op + " takes another argument");
    } else if (op->arg != ArgKind::None && op->arg != ArgKind::Float) {
      // Only a float operation may lack a fixed argument, because a slider can supply the value in
      // Run.
      throw LoadError(out.type + "." + out.op + " needs an argument");
    }
  });
}

void FieldTraits<PersistentCall>::Copy(PersistentCall& dst, const PersistentCall& src, const RefRemap& map) {
  dst = src;
  // The plain copy still points at the original's target; a target inside the copied tree is now
  // replaced by its copy, one outside stays.
  FieldTraits<Ref<GameObject>>::Copy(dst.target, src.target, map);
}

void PersistentCall::Run(const OpArg& dynamicValue) const {
  GameObject* obj = target.get();
  if (!obj) {
    Log::Error("Persistent call {}.{}: its target is gone", type, op);
    return;
  }
  if (type == "GameObject") {
    obj->SetActive(std::get<bool>(arg));
    return;
  }
  const ComponentType* t = World::Get().registry().Find(type);
  Component* c = t ? FindComponentOfType(*obj, *t) : nullptr;
  if (!c) {
    Log::Error("Persistent call {}.{}: '{}' has no {}", type, op, obj->name(), type);
    return;
  }
  std::string why;
  // A fixed argument wins over the slider's value: with 0.5 authored, a slider at 0.8 still passes
  // 0.5.
  const OpArg& a = hasArg ? arg : dynamicValue;
  const OpInfo* info = t->FindOp(op);
  // An operation without arguments gets an empty one, so a slider can trigger it too; passing its
  // 0.8 on would fail the kind check in Call.
  if (info && info->arg == ArgKind::None) {
    ComponentRegistry::Call(*c, op, {}, &why);
  } else if (!ComponentRegistry::Call(*c, op, a, &why)) {
    Log::Error("Persistent call {}.{}: {}", type, op, why);
  }
}

}  // namespace freeride
