/*
 * Holds the chat page's choices; Save writes two of them as keys, while the third leaves through
 * AllowTempChat for the caller to store.
 */
#include "ChatSetupModel.h"

#include <QString>

#include "UserSetup.h"

void ChatSetupModel::Load(const UserSetup& setup, int allowTempChat) {
  popUp = setup.pop == 1;
  shake = setup.shake == 1;
  refuseTemporary = allowTempChat == 1;
  m_loadedValue = allowTempChat;
}

int ChatSetupModel::AllowTempChat() const {
  // Loaded 0 with the box unticked gives 0 back, not 2; ticking it gives 1.
  if (refuseTemporary == (m_loadedValue == 1)) return m_loadedValue;
  return refuseTemporary ? 1 : 2;
}

void ChatSetupModel::Save(UserSetup& setup) const {
  setup.WriteString(QStringLiteral("BaseSetup"), QStringLiteral("pop"),
                    popUp ? QStringLiteral("1") : QStringLiteral("0"));
  setup.WriteString(QStringLiteral("ChatSetup"), QStringLiteral("shake"),
                    shake ? QStringLiteral("1") : QStringLiteral("0"));
}
