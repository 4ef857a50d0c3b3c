# The circle of folder a is known.
set(KNOWN "client/a:Alpha,Beta")
