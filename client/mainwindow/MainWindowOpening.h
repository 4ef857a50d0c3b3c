#pragma once
// Steps of the main window's opening that act on the program's settings rather than on the
// window: the show of new features, the same-domain server and the default font. UI thread.

namespace MainWindowOpening {

// True when the show of new features is to run (it is then marked as shown in
// systemswitch.ini, and the tips prepare it).
bool ReadNewFeatureSwitch();
// The same-domain step: the connection's server table gives the direct-transfer address.
void UseSameDomainServer();
// The default font face: the application's, unless renew.ini chose another.
void ReadDefaultFont();

}  // namespace MainWindowOpening
