/*
 * Registers its recording owner at construction and withdraws it at destruction.
 */
#include "MessageViewStandIns.h"

MessageViewStandIns::MessageViewStandIns() {
  RichEditOwnerCalls::Register(&m_owner);
}

QStringList MessageViewStandIns::Served() const {
  QStringList served;
  if (&RichEditOwnerCalls::Current() == &m_owner) served << QStringLiteral("RichEditOwnerCalls");
  return served;
}

MessageViewStandIns::~MessageViewStandIns() {
  // Leaves alone an implementation registered in the meantime.
  if (&RichEditOwnerCalls::Current() == &m_owner) RichEditOwnerCalls::Register(nullptr);
}
