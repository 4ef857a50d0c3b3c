#pragma once
// The payload's manifest of digests: "payload.sha256" at the top of the payload folder, one
// line per file, "<SHA-256 in hex>  <path relative to the payload>". The installer copies a
// payload only when every file is listed with its digest and every listed file is there.

#include <QString>
#include <QStringList>

namespace PayloadManifest {

inline constexpr char kFileName[] = "payload.sha256";

// The digest of a file in hex, or an empty text when it cannot be read.
QString FileDigest(const QString& path);
// Writes the manifest of every file below the folder; false on failure.
bool Write(const QString& payloadFolder);
// Checks the files (relative paths) against the folder's manifest; the first path that fails
// (not listed, digest differs, listed but missing) goes into failed. True when all match.
bool Verify(const QString& payloadFolder, const QStringList& files, QString* failed);

}  // namespace PayloadManifest
