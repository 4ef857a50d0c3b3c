#include "CommandLine.h"

#include "Md5.h"
#include "Scramble.h"

LoginStart ParseCommandLine(const QStringList& arguments) {
  LoginStart start;
  if (arguments.size() == 1) {
    start.startedWithArgument = true;
    start.changeAccount = arguments[0].toLower() == QStringLiteral("changeuserex");
  } else if (arguments.size() == 2) {
    start.account = arguments[0];
    start.scrambledPassword = arguments[1];
    Md5HexUtf8(UnscrambleString(start.account, start.scrambledPassword), start.passwordMd5);
  }
  return start;
}
