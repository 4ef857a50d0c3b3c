#pragma once
// The request builders of the own picture, window shakes and data-line files. Any thread.

#include <QString>

#include <cstdint>

struct DataLineItem;

// Own picture upload (39 small, 127 big), window shake (45) and data-line files (224-226)
// (NoticeRequests.cpp); read marks (215, ReadMarks.cpp).
bool SendAvatarFile(const QString& path, std::uint16_t command);
void SendWindowShake(std::uint32_t ownId, std::uint32_t peerId);
bool SendDataLineFile(const DataLineItem& entry);
