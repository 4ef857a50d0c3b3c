#pragma once
// The synchronisation requests the main window queues once it has opened after a sign-in, in
// the order the server expects them; each builder only queues its packet. The times sent are
// the newest update times of the matching tables of the signed-in user's databases.

// The contact requests (contact ids, mail domains, the contact list, presence) go first: their
// answers are the largest, so the window sends them as soon as it starts to open, and the
// others once its panels are built.
void SendContactSignInRequests();
void SendSignInRequests();
