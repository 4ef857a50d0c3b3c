#pragma once
// The one shape of the calls a lower library makes into windows that a higher library builds.
// Every kind of window has a narrow interface whose virtual functions do nothing by default:
//
//   class GroupSearchDialogCalls : public UpwardCalls<GroupSearchDialogCalls> {
//    public:
//     virtual void SearchAnswered() {}
//   };
//
// The window (or the program at start-up) registers its implementation; the lower library
// calls GroupSearchDialogCalls::Current().SearchAnswered() and reaches the registered
// implementation, or the interface's own do-nothing bodies while none is registered, so no
// call site checks for a missing window. Tests register a recording stand-in.

#include <atomic>

template <typename Calls>
class UpwardCalls {
 public:
  virtual ~UpwardCalls() = default;

  // The registered implementation, or the do-nothing default. Any thread.
  static Calls& Current() {
    Calls* registered = s_registered.load();
    return registered ? *registered : DoNothing();
  }
  // Registers an implementation owned by the caller, who registers null (the do-nothing
  // default again) before it is destroyed.
  static void Register(Calls* calls) { s_registered.store(calls); }
  // Takes the implementation back when it is still the registered one; one registered after it
  // by someone else stays registered.
  static void Unregister(Calls* calls) { s_registered.compare_exchange_strong(calls, nullptr); }
  // An implementation is registered: the do-nothing default serves no call.
  static bool Registered() { return s_registered.load() != nullptr; }

 private:
  static Calls& DoNothing() {
    static Calls doNothing;
    return doNothing;
  }

  static inline std::atomic<Calls*> s_registered{nullptr};
};
