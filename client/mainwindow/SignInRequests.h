#pragma once
// The synchronisation requests the main window queues once it has opened after a sign-in, in
// the order the server expects them; each builder only queues its packet. The times sent are
// the newest update times of the matching tables of the signed-in user's databases.

void SendSignInRequests();
