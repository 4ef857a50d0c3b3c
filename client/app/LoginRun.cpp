#include "LoginRun.h"

#include <QtDebug>

LoginOutcome RunLoginWindow(const LoginStart& /*start*/) {
  qWarning("Start-up: this build has no login window yet");
  return {};
}
