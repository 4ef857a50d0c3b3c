#pragma once
// Ends the account's transfers when its signed-in period ends (signing out or quitting): every
// peer file and folder transfer and every offline upload still listed is cancelled, so that
// its thread leaves its wait at once instead of outliving the program's wait for its threads.

void CancelEveryTransfer();
