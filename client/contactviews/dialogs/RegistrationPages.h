#pragma once
// The two registration pages a user of the public service without an organisation reaches from
// the organisation pane: finding an organisation and creating one. The page takes the user part
// of the account, shifted byte by byte by a value the pages share with the client, percent-
// encoded, Base64-encoded and percent-encoded again. The host and the shift are settings of
// [web] in conf/server.ini: RegistrationHost (default "reg.vantorix.cn") and RegistrationShift
// (default 7).

#include <QString>

// The address of the page for the account; empty when the account has no "@".
QString RegistrationPageAddress(const QString& account, bool findOrganisation, const QString& host,
                                int shift);
// The same with the settings' host and shift.
QString RegistrationPageAddress(const QString& account, bool findOrganisation);
