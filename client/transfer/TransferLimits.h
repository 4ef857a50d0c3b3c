#pragma once
// Every time limit of the peer transfer in one table. The program uses the defaults; tests set
// a scaled table so that the phases run in a fraction of the time.

struct TransferLimits {
  int silenceMs = 30000;         // no acknowledgement, or no valid data, for this long: failed
  int partResendMs = 2000;       // windowed file parts
  int folderPartResendMs = 200;  // windowed folder parts
  int stopWaitResendMs = 200;    // stop-and-wait parts, resent at each further step
  int progressMs = 1000;
  int lingerMs = 10000;  // the receiver answers late parts after completion
  int lanPhaseMs = 3000;
  int wanPhaseMs = 10000;
  int registerMs = 10000;  // the answer to the address registration
  int relayMs = 10000;     // the answer to the relay request
  int probeResendMs = 1000;
  int controlResendMs = 2000;  // folder control (42, 44), resent this often
  int controlResends = 15;
  int rendezvousMs = 30000;  // each read of the rendezvous server
  int lanTestMs = 5000;      // the LAN test's wait for the peer's addresses
  int lanTestLongMs = 100000;
};

TransferLimits GetTransferLimits();
void SetTransferLimits(const TransferLimits& limits);
