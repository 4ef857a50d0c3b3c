#pragma once
// Location messages (command 280): a position sent into a one-to-one or group conversation,
// posted to the main window as a received message whose content is
// "coordinate 1,coordinate 2,zoom,address". When the sender gave no address, the map service
// is asked for one on a worker thread (the lookup blocks for as long as the service takes,
// which the process thread must never do); the message is posted when it answers. One worker
// serves every lookup in arrival order; while 32 lookups wait, a further message is posted at
// once with the address "未知" (and the overflow is logged).

#include <QString>

#include <functional>

// The reverse-geocoding call: (coordinate 1, coordinate 2, address out) → a kMapLookup* result.
using ReverseGeocoder = std::function<int(const QString&, const QString&, QString&)>;
// Replaces the map service's lookup (tests); an empty function restores it.
void SetReverseGeocoder(ReverseGeocoder geocoder);
