# A circle that is no longer there.
set(KNOWN "client/c:Delta,Epsilon")
