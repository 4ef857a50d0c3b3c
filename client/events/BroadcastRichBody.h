#pragma once
// The formatted body of a received broadcast: the picture of the largest id names the file
// that holds it. Only a file the connection itself names in the received-pictures folder
// ("<sender>_<id>" directly in it) is read, whole, as text, and deleted after reading; any
// other name leaves the broadcast without a formatted body. UI thread.

#include <QString>

#include <cstdint>
#include <map>

QString TakeBroadcastRichBody(const std::map<std::uint32_t, QString>& pictures,
                              const QString& receivedPictureFolder);
