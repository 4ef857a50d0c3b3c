/*
 * Falls back from the address already set to the runtime folder and then to the user id; an empty
 * variable counts as unset, so user 1000 with neither gets "unix:path=/run/user/1000/bus".
 */
#include "SessionBus.h"

#include <unistd.h>

QByteArray SessionBusAddress(const QByteArray& current, const QByteArray& runtimeFolder,
                             uid_t user) {
  if (!current.isEmpty()) return current;
  const QByteArray folder =
      runtimeFolder.isEmpty() ? "/run/user/" + QByteArray::number(user) : runtimeFolder;
  return "unix:path=" + folder + "/bus";
}

void PrepareSessionBus() {
  qputenv("DBUS_SESSION_BUS_ADDRESS", SessionBusAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS"),
                                                        qgetenv("XDG_RUNTIME_DIR"), getuid()));
}
