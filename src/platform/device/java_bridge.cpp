/*
 * Emulates Java class lookup, construction, calls and field reads with tables of C++ functions and
 * values. A name is resolved in one mutex-guarded registry to a shared, constant class definition,
 * and the handler found there runs after the lock is released. Failures are thrown as
 * AndroidJavaException with the text of the matching Java error. Handlers check their own
 * arguments through ExpectArgs, because methods are found by name alone.
 */
#include "platform/device/java_bridge.h"

#include <fmt/format.h>

#include <mutex>

#include "platform/device/android_classes.h"

namespace freeride {
namespace {

struct Registry {
  std::mutex mutex;
  // std::less<> lets find take a string_view without building a string. The definitions are shared
  // pointers so that a caller can go on using one after it is replaced or removed.
  std::map<std::string, std::shared_ptr<const JavaClass>, std::less<>> classes;

  Registry() {
    for (auto& [name, cls] : BuiltInJavaClasses())
      classes[name] = std::make_shared<const JavaClass>(std::move(cls));
  }
};

Registry& TheRegistry() {
  // Built on first use, with the built-in classes already in it, so a later Register under the
  // same name replaces a built-in one.
  static Registry registry;
  return registry;
}

// Describes a call by its actual argument types for error texts, for example "start(int,
// java.lang.String)".
std::string Signature(std::string_view method, const JavaArgs& args) {
  std::string s = fmt::format("{}(", method);
  for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + JavaTypeName(args[i]);
  return s + ")";
}

}  // namespace

// ExpectArgs compares these names with the expected types, so changing one changes which calls are
// accepted, not just the messages. The null test in the object case is needed because className
// throws on a null object.
std::string JavaTypeName(const JavaValue& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "void"; }
    std::string operator()(bool) const { return "boolean"; }
    std::string operator()(int32_t) const { return "int"; }
    std::string operator()(int64_t) const { return "long"; }
    std::string operator()(float) const { return "float"; }
    std::string operator()(double) const { return "double"; }
    std::string operator()(const std::string&) const { return "java.lang.String"; }
    std::string operator()(const AndroidJavaObject& o) const { return o ? o.className() : "null"; }
  };
  return std::visit(Visitor{}, v);
}

const std::string& AndroidJavaObject::className() const {
  if (!instance_) throw AndroidJavaException("java.lang.NullPointerException: the Java object is null");
  return instance_->className();
}

// ---- registry

void JavaClassRegistry::Register(std::string name, JavaClass cls) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Swaps in a new definition instead of editing the old one, which may be in use on another
  // thread.
  r.classes[std::move(name)] = std::make_shared<const JavaClass>(std::move(cls));
}

bool JavaClassRegistry::Unregister(std::string_view name) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.classes.find(name);
  if (it == r.classes.end()) return false;
  r.classes.erase(it);
  return true;
}

std::shared_ptr<const JavaClass> JavaClassRegistry::Find(std::string_view name) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.classes.find(name);
  // The pointer is copied while the lock is held, so the definition stays alive for the caller
  // even if it is unregistered right after.
  return it == r.classes.end() ? nullptr : it->second;
}

std::shared_ptr<const JavaClass> JavaClassRegistry::Require(std::string_view name) {
  auto cls = Find(name);
  if (!cls) throw AndroidJavaException(fmt::format("java.lang.ClassNotFoundException: {}", name));
  return cls;
}

AndroidJavaObject JavaClassRegistry::New(std::string_view name, const JavaArgs& args) {
  auto cls = Require(name);
  if (!cls->construct)
    throw AndroidJavaException(fmt::format("java.lang.NoSuchMethodError: no constructor {} in class {}",
                                           Signature("<init>", args), name));
  // No registry lock is held here, so a constructor may itself look up or register classes.
  auto instance = cls->construct(args);
  if (!instance) throw AndroidJavaException(fmt::format("java.lang.InstantiationException: {}", name));
  return AndroidJavaObject(std::move(instance));
}

// The definition is fetched once, here, so an unknown name fails at construction. Call, in
// contrast, looks up the object's class each time.
AndroidJavaClass::AndroidJavaClass(std::string_view className)
    : name_(className), cls_(JavaClassRegistry::Require(className)) {}

// ---- calls

namespace java {

// There is no overload resolution: one handler serves a method name whatever the arguments.
// className is used only in the error text.
JavaValue CallStatic(const std::string& className, const JavaClass& cls, std::string_view method,
                     const JavaArgs& args) {
  auto it = cls.staticMethods.find(method);
  if (it == cls.staticMethods.end())
    throw AndroidJavaException(fmt::format("java.lang.NoSuchMethodError: no static method {} in class {}",
                                           Signature(method, args), className));
  return it->second(args);
}

JavaValue GetStatic(const std::string& className, const JavaClass& cls, std::string_view field) {
  auto it = cls.staticFields.find(field);
  if (it == cls.staticFields.end())
    throw AndroidJavaException(
        fmt::format("java.lang.NoSuchFieldError: no static field '{}' in class {}", field, className));
  // A static field is a function run at each read, whereas Get returns a value stored in the
  // instance.
  return it->second();
}

JavaValue Call(const AndroidJavaObject& self, std::string_view method, const JavaArgs& args) {
  // Tested before className is asked for, so that the error names the method and its arguments.
  if (!self)
    throw AndroidJavaException(
        fmt::format("java.lang.NullPointerException: {} called on a null object", Signature(method, args)));
  // Looked up by name at each call, so an existing object gets the methods registered last, and a
  // call fails with ClassNotFoundException once its class is unregistered. The local pointer keeps
  // the definition alive while the handler runs.
  auto cls = JavaClassRegistry::Require(self.className());
  auto it = cls->methods.find(method);
  if (it == cls->methods.end())
    throw AndroidJavaException(fmt::format("java.lang.NoSuchMethodError: no method {} in class {}",
                                           Signature(method, args), self.className()));
  return it->second(*self.instance(), args);
}

JavaValue Get(const AndroidJavaObject& self, std::string_view field) {
  if (!self)
    throw AndroidJavaException(
        fmt::format("java.lang.NullPointerException: field '{}' read from a null object", field));
  // Only the instance's own fields are searched; the class definition plays no part.
  auto& fields = self.instance()->fields;
  auto it = fields.find(field);
  if (it == fields.end())
    throw AndroidJavaException(
        fmt::format("java.lang.NoSuchFieldError: no field '{}' in class {}", field, self.className()));
  return it->second;
}

void ExpectArgs(std::string_view className, std::string_view method, const JavaArgs& args,
                std::initializer_list<std::string_view> types) {
  // A wrong count skips the loop, so types is never indexed past its end.
  bool ok = args.size() == types.size();
  for (size_t i = 0; ok && i < args.size(); ++i) {
    std::string_view want = types.begin()[i];
    auto* obj = std::get_if<AndroidJavaObject>(&args[i]);
    // Handles a null object, or any object where java.lang.Object is wanted. The expected name
    // must contain a dot and not be java.lang.String: null passes for java.lang.Object but not for
    // "int". Everything else needs the exact type name, so an object of a subclass is refused, and
    // so is a string where java.lang.Object is wanted.
    if (obj && (want == "java.lang.Object" || !*obj)) {
      ok = want != "java.lang.String" && want.find('.') != std::string_view::npos;  // null fits any class
    } else {
      ok = JavaTypeName(args[i]) == want;
    }
  }
  if (ok) return;
  // Shows both sides of the mismatch: start called with an int, where nothing is expected, reads
  // "no method start(int)" and ends in "it takes ()".
  std::string expected = "(";
  for (size_t i = 0; i < types.size(); ++i) expected += fmt::format("{}{}", i ? ", " : "", types.begin()[i]);
  expected += ")";
  throw AndroidJavaException(fmt::format("java.lang.NoSuchMethodError: no method {} in class {}; it takes {}",
                                         Signature(method, args), className, expected));
}

// Throws on both paths and never returns. A wrong type is reported as a missing member, with the
// actual and the wanted type in the text.
void ThrowTypeMismatch(std::string_view className, std::string_view member, bool isField, const JavaValue& v,
                       std::string_view wanted) {
  if (isField)
    throw AndroidJavaException(fmt::format("java.lang.NoSuchFieldError: field '{}' in class {} is {}, not {}",
                                           member, className, JavaTypeName(v), wanted));
  throw AndroidJavaException(
      fmt::format("java.lang.NoSuchMethodError: method '{}' in class {} returns {}, not {}", member,
                  className, JavaTypeName(v), wanted));
}

}  // namespace java

}  // namespace freeride
