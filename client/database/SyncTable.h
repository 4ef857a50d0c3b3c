#pragma once
// The tables whose newest update_time starts a synchronisation by notice.

enum class SyncTable { PrivateReply, PublicReply, PublicFile };
