#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace gx::util {

// A callable listener that can be compared, so that whoever added it can remove it
// again. Three kinds:
//  - a plain function: equal to the same function;
//  - a method bound to an object (`bind(obj, &Class::method)`): equal to any other
//    binding of the same method to the same object;
//  - a closure (any other callable): equal only to copies of the same listener value.
// Listeners of different kinds are never equal; two empty listeners are equal.
template <class... Args>
class GxListener {
 public:
  using Function = void (*)(Args...);

  GxListener() = default;
  GxListener(std::nullptr_t) {}  // NOLINT: an absent listener
  GxListener(Function fn) {      // NOLINT: plain functions convert implicitly
    if (fn != nullptr) {
      _kind = Kind::Function;
      _function = fn;
    }
  }

  // Wraps any other callable (lambdas included) as a closure with an identity of its own.
  template <class F, class = std::enable_if_t<
                         !std::is_same_v<std::decay_t<F>, GxListener> && !std::is_pointer_v<std::decay_t<F>> &&
                         !std::is_function_v<std::remove_reference_t<F>> && std::is_invocable_v<F&, Args...>>>
  GxListener(F&& f)  // NOLINT: closures convert implicitly
      : _kind(Kind::Closure), _closure(std::make_shared<std::function<void(Args...)>>(std::forward<F>(f))) {}

  // A method of M bound to `obj` (which may be of a class derived from M).
  template <class C, class M>
  static GxListener bind(C* obj, void (M::*method)(Args...)) {
    static_assert(std::is_base_of_v<M, C>, "the object must have the method");
    static_assert(sizeof(method) <= kMethodSize, "method pointer too large");
    GxListener l;
    if (obj == nullptr || method == nullptr) return l;
    l._kind = Kind::Method;
    l._object = static_cast<M*>(obj);
    l._invoker = &invokeMethod<M>;
    std::memcpy(l._method, &method, sizeof(method));
    return l;
  }

  explicit operator bool() const { return _kind != Kind::None; }

  void operator()(Args... args) const {
    switch (_kind) {
      case Kind::None: break;
      case Kind::Function: _function(args...); break;
      case Kind::Method: _invoker(*this, args...); break;
      case Kind::Closure: (*_closure)(args...); break;
    }
  }

  friend bool operator==(const GxListener& a, const GxListener& b) {
    if (a._kind != b._kind) return false;
    switch (a._kind) {
      case Kind::None: return true;
      case Kind::Function: return a._function == b._function;
      case Kind::Method:
        return a._object == b._object && a._invoker == b._invoker &&
               std::memcmp(a._method, b._method, kMethodSize) == 0;
      case Kind::Closure: return a._closure == b._closure;
    }
    return false;
  }
  friend bool operator!=(const GxListener& a, const GxListener& b) { return !(a == b); }

 private:
  enum class Kind { None, Function, Method, Closure };
  static constexpr size_t kMethodSize = 2 * sizeof(void*);
  using Invoker = void (*)(const GxListener&, Args...);

  template <class M>
  static void invokeMethod(const GxListener& self, Args... args) {
    void (M::*method)(Args...);
    std::memcpy(&method, self._method, sizeof(method));
    (static_cast<M*>(self._object)->*method)(args...);
  }

  Kind _kind = Kind::None;
  Function _function = nullptr;
  void* _object = nullptr;
  Invoker _invoker = nullptr;
  alignas(void*) unsigned char _method[kMethodSize] = {};
  std::shared_ptr<std::function<void(Args...)>> _closure;
};

}  // namespace gx::util
