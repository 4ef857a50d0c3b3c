#pragma once
// A benchmark's sign-in against the stand-in service: the accounts the service's generator
// makes and one timed sign-in of one of them through the client's receive thread.

#include <QString>

#include <cstdint>
#include <functional>

#include "BenchWindow.h"

namespace BenchSignIn {

// The generated account number n: user00001@bench.pelquardo is n = 1.
QString Account(int n);

// The processor time of the run's threads from the start of the sign-in until done() held, in
// milliseconds (-1 when it could not be read): what the run cost apart from the waits, so that
// a figure taken on a loaded machine can still be judged.
struct ThreadTimes {
  double uiMs = -1;       // the window thread (this one)
  double receiveMs = -1;  // the connection's receive thread
  // Every other thread of the process during the run, ended ones included (the process
  // thread, the contact table's writer, the main window's workers).
  double othersMs = -1;
};

// What a timed sign-in does besides waiting.
struct SignInSteps {
  BenchWindow::Handler handler{};    // the window's handler (see BenchWindow)
  std::function<void()> signedIn{};  // runs once the sign-in is accepted
  std::function<bool()> done{};      // the end of the timed run
  std::function<void()> close{};     // when given: once done() held, before the connection ends
  int timeoutMs = 120000;
  std::uint64_t* receivedBytes = nullptr;  // when given: the bytes the service had sent by the end
  ThreadTimes* threadTimes = nullptr;      // when given: the threads' processor time by the end
  QString password = QStringLiteral("bench1234");  // the generated accounts' own by default
};

// One sign-in of the account in the data folder's user folder (laid out and upgraded first):
// the milliseconds from the start of the sign-in (the route query) until done() holds, -1 when
// it failed or timed out.
double TimedSignIn(const QString& account, const SignInSteps& steps);

}  // namespace BenchSignIn
