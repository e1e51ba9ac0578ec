#pragma once
// The application object: a QApplication whose event dispatch is the default error handler.
// An exception that leaves an event handler is shown in a message window with its text,
// and the program goes on; no exception crosses the Qt event loop. A handler reached through
// a signal is connected by ConnectGuarded (below), which shows its errors the same way. Both
// programs run on it, and it ignores SIGXFSZ for them: a save past the file-size limit fails
// with its reason.
#include <QApplication>

#include <type_traits>
#include <utility>

class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  // Shows the message of the exception in flight (call from a catch block).
  static void HandleException();
  // SIGTERM, SIGINT, SIGHUP and the end of the desktop session end the event loop normally,
  // so main() returns and the windows are destroyed (and save) as on an ordinary exit.
  static void InstallQuitOnSignals();
};

// Runs `action`, showing any exception it raises as the default handler does.
template <class F>
void Guarded(F&& action) {
  try {
    action();
  } catch (...) {
    TApplication::HandleException();
  }
}

namespace GuardedSlots {
template <class... A>
struct TArgs {};

// The parameters of a slot: a member function or a callable with one call operator.
template <class F>
struct TSlotArgs : TSlotArgs<decltype(&F::operator())> {};
template <class R, class C, class... A>
struct TSlotArgs<R (C::*)(A...)> {
  using Args = TArgs<A...>;
};
template <class R, class C, class... A>
struct TSlotArgs<R (C::*)(A...) const> : TSlotArgs<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct TSlotArgs<R (C::*)(A...) noexcept> : TSlotArgs<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct TSlotArgs<R (C::*)(A...) const noexcept> : TSlotArgs<R (C::*)(A...)> {};

// A callable with the slot's own parameters, so that Qt passes it what it would pass the
// slot, which runs Guarded.
template <class Receiver, class Slot, class... A>
auto Wrap(Receiver* receiver, Slot slot, TArgs<A...>) {
  return [receiver, slot](A... args) {
    Guarded([&] {
      if constexpr (std::is_member_function_pointer_v<Slot>)
        (receiver->*slot)(std::forward<A>(args)...);
      else
        slot(std::forward<A>(args)...);
    });
  };
}
}  // namespace GuardedSlots

// Connects `signal` of `sender` to `slot`, a member function of `receiver` or a callable that
// uses nothing that goes before `receiver` does. An error the slot raises is shown as the
// default handler shows it, right there: an exception must not pass through Qt's signal
// dispatch (Qt leaves that undefined), and so the other slots of the signal and the code that
// emitted it go on. Every handler that can raise an error is connected this way; notify() is
// only the last net.
template <class Sender, class Signal, class Receiver, class Slot>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                                       Slot slot) {
  using Args = typename GuardedSlots::TSlotArgs<Slot>::Args;
  return QObject::connect(sender, signal, receiver,
                          GuardedSlots::Wrap(receiver, std::move(slot), Args{}));
}
