#pragma once
// The folder into which files and folders from a sender are saved: the first of the user's
// file-receive rules (Rules.ini, in the user's order) that names the sender or a department
// above the sender decides; a rule with an empty path, or no matching rule, gives the receive
// folder ([FileSetup] savepath). Always ends in "/". UI thread.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "FileRule.h"
#include "RecipientLookup.h"

// The rules' choice for the sender's id and department chain (parent first, then upwards).
QString ChooseReceiveFolder(const std::vector<std::unique_ptr<FileRule>>& rules,
                            std::int32_t senderId, const std::vector<std::int32_t>& departments,
                            const QString& receiveFolder);

// Reads the rules and the sender's departments, and makes sure the receive folder exists.
QString GetReceiveFolderForSender(std::int32_t senderId, const RecipientLookup& lookup);
