// A bridge to the phone's Java runtime, by class, method and field name. The classes are implemented
// natively and registered by name (JavaClassRegistry); the built-in ones give the Android figures the
// game reads (android.os.Build$VERSION, java.lang.Runtime, com.unity3d.player.UnityPlayer and the
// activity manager). As on the phone, an unknown class, method or field, a call whose argument or return
// types do not match, or a call on a null object throws AndroidJavaException.
//
//   AndroidJavaClass version("android.os.Build$VERSION");
//   int sdk = version.GetStatic<int>("SDK_INT");
//   AndroidJavaObject runtime =
//   AndroidJavaClass("java.lang.Runtime").CallStatic<AndroidJavaObject>("getRuntime"); int64_t max =
//   runtime.Call<int64_t>("maxMemory"); AndroidJavaObject info("android.app.ActivityManager$MemoryInfo");
//   activityManager.Call("getMemoryInfo", info);   // void methods take no type
//
// Objects are references: copies share one Java object, as Java references do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace freeride {

struct AndroidJavaException : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class JavaInstance;
struct JavaClass;

// A reference to a Java object; default-constructed it is null.
class AndroidJavaObject {
 public:
  AndroidJavaObject() = default;
  // `new className(args...)`; throws for an unknown class or constructor.
  template <class... A>
  explicit AndroidJavaObject(std::string_view className, A&&... args);
  explicit AndroidJavaObject(std::shared_ptr<JavaInstance> instance) : instance_(std::move(instance)) {}

  explicit operator bool() const { return instance_ != nullptr; }
  const std::string& className() const;  // throws on a null object
  JavaInstance* instance() const { return instance_.get(); }
  bool operator==(const AndroidJavaObject& o) const { return instance_ == o.instance_; }

  template <class T = void, class... A>
  T Call(std::string_view method, A&&... args) const;
  template <class T>
  T Get(std::string_view field) const;
  // Static members of the object's class.
  template <class T = void, class... A>
  T CallStatic(std::string_view method, A&&... args) const;
  template <class T>
  T GetStatic(std::string_view field) const;

 private:
  std::shared_ptr<JavaInstance> instance_;
};

// A Java value: void (monostate), boolean, int, long, float, double, String or an object reference.
using JavaValue =
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, AndroidJavaObject>;
using JavaArgs = std::vector<JavaValue>;

// Java's name of a value's type, for messages ("int", "long", "java.lang.String", "void", the class name).
std::string JavaTypeName(const JavaValue& v);

// The native side of one Java object: its class name and instance fields. Classes that need more state
// derive from it.
class JavaInstance {
 public:
  explicit JavaInstance(std::string className) : className_(std::move(className)) {}
  virtual ~JavaInstance() = default;
  const std::string& className() const { return className_; }
  std::map<std::string, JavaValue, std::less<>> fields;

 private:
  std::string className_;
};

// A natively implemented Java class. Static fields are read through getters, so they can follow the
// device. An empty `construct` means the class has no public constructor.
struct JavaClass {
  using StaticMethod = std::function<JavaValue(const JavaArgs&)>;
  using StaticField = std::function<JavaValue()>;
  using Method = std::function<JavaValue(JavaInstance& self, const JavaArgs&)>;
  using Constructor = std::function<std::shared_ptr<JavaInstance>(const JavaArgs&)>;

  std::map<std::string, StaticMethod, std::less<>> staticMethods;
  std::map<std::string, StaticField, std::less<>> staticFields;
  std::map<std::string, Method, std::less<>> methods;
  Constructor construct;
};

// The classes the bridge knows, process-wide (they ship with the application, so every session and
// World shares them). The built-in Android classes are there from the start. Thread-safe.
class JavaClassRegistry {
 public:
  static void Register(std::string name, JavaClass cls);  // replaces a class of the same name
  static bool Unregister(std::string_view name);
  static std::shared_ptr<const JavaClass> Find(std::string_view name);  // null when unknown
  // The class, or AndroidJavaException "java.lang.ClassNotFoundException: NAME".
  static std::shared_ptr<const JavaClass> Require(std::string_view name);
  // `new name(args)`.
  static AndroidJavaObject New(std::string_view name, const JavaArgs& args);
};

// A handle to a Java class for its static members.
class AndroidJavaClass {
 public:
  explicit AndroidJavaClass(std::string_view className);  // throws for an unknown class
  const std::string& className() const { return name_; }

  template <class T = void, class... A>
  T CallStatic(std::string_view method, A&&... args) const;
  template <class T>
  T GetStatic(std::string_view field) const;

 private:
  std::string name_;
  std::shared_ptr<const JavaClass> cls_;
};

// Helpers for native implementations: argument checks that throw the way a signature mismatch does.
namespace java {

JavaValue CallStatic(const std::string& className, const JavaClass& cls, std::string_view method,
                     const JavaArgs& args);
JavaValue GetStatic(const std::string& className, const JavaClass& cls, std::string_view field);
JavaValue Call(const AndroidJavaObject& self, std::string_view method, const JavaArgs& args);
JavaValue Get(const AndroidJavaObject& self, std::string_view field);

// Throws NoSuchMethodError unless `args` has exactly the given Java types (JavaTypeName spelling; an
// object argument matches its class name, or "java.lang.Object" for any object or null).
void ExpectArgs(std::string_view className, std::string_view method, const JavaArgs& args,
                std::initializer_list<std::string_view> types);

template <class T>
JavaValue ToJava(T&& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    return value;
  } else if constexpr (std::is_integral_v<D> && sizeof(D) <= 4) {
    return static_cast<int32_t>(value);
  } else if constexpr (std::is_integral_v<D>) {
    return static_cast<int64_t>(value);
  } else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>) {
    return value;
  } else if constexpr (std::is_same_v<D, AndroidJavaObject>) {
    return value;
  } else {
    static_assert(std::is_convertible_v<T, std::string_view>, "no Java type for this argument");
    return std::string(std::string_view(value));
  }
}

// Java's name of the type a result is read as.
template <class Want>
constexpr const char* JavaTypeNameOf() {
  if constexpr (std::is_same_v<Want, bool>) return "boolean";
  if constexpr (std::is_same_v<Want, int32_t>) return "int";
  if constexpr (std::is_same_v<Want, int64_t>) return "long";
  if constexpr (std::is_same_v<Want, float>) return "float";
  if constexpr (std::is_same_v<Want, double>) return "double";
  if constexpr (std::is_same_v<Want, std::string>) return "java.lang.String";
  if constexpr (std::is_same_v<Want, AndroidJavaObject>) return "java.lang.Object";
}

// Thrown when a member's Java type is not the one asked for: NoSuchFieldError for a field,
// NoSuchMethodError for a method result.
[[noreturn]] void ThrowTypeMismatch(std::string_view className, std::string_view member, bool isField,
                                    const JavaValue& v, std::string_view wanted);

template <class T>
T FromJava(JavaValue v, std::string_view className, std::string_view member, bool isField) {
  if constexpr (std::is_void_v<T>) {
    return;
  } else {
    using Want = std::conditional_t<
        std::is_same_v<T, bool>, bool,
        std::conditional_t<std::is_integral_v<T>, std::conditional_t<(sizeof(T) <= 4), int32_t, int64_t>, T>>;
    static_assert(std::is_same_v<Want, bool> || std::is_same_v<Want, int32_t> ||
                      std::is_same_v<Want, int64_t> || std::is_same_v<Want, float> ||
                      std::is_same_v<Want, double> || std::is_same_v<Want, std::string> ||
                      std::is_same_v<Want, AndroidJavaObject>,
                  "no Java type for this result");
    if (auto* p = std::get_if<Want>(&v)) return static_cast<T>(std::move(*p));
    ThrowTypeMismatch(className, member, isField, v, JavaTypeNameOf<Want>());
  }
}

}  // namespace java

// ---- templates

template <class... A>
AndroidJavaObject::AndroidJavaObject(std::string_view className, A&&... args)
    : AndroidJavaObject(JavaClassRegistry::New(className, JavaArgs{java::ToJava(std::forward<A>(args))...})) {
}

template <class T, class... A>
T AndroidJavaObject::Call(std::string_view method, A&&... args) const {
  JavaValue v = java::Call(*this, method, JavaArgs{java::ToJava(std::forward<A>(args))...});
  return java::FromJava<T>(std::move(v), className(), method, false);
}

template <class T>
T AndroidJavaObject::Get(std::string_view field) const {
  return java::FromJava<T>(java::Get(*this, field), className(), field, true);
}

template <class T, class... A>
T AndroidJavaObject::CallStatic(std::string_view method, A&&... args) const {
  return AndroidJavaClass(className()).CallStatic<T>(method, std::forward<A>(args)...);
}

template <class T>
T AndroidJavaObject::GetStatic(std::string_view field) const {
  return AndroidJavaClass(className()).GetStatic<T>(field);
}

template <class T, class... A>
T AndroidJavaClass::CallStatic(std::string_view method, A&&... args) const {
  JavaValue v = java::CallStatic(name_, *cls_, method, JavaArgs{java::ToJava(std::forward<A>(args))...});
  return java::FromJava<T>(std::move(v), name_, method, false);
}

template <class T>
T AndroidJavaClass::GetStatic(std::string_view field) const {
  return java::FromJava<T>(java::GetStatic(name_, *cls_, field), name_, field, true);
}

}  // namespace freeride
