#!/bin/sh
# Writes a UTF-8 text file ($1) as UTF-16 little-endian with its byte-order mark ($2).
set -e
printf '\377\376' > "$2"
iconv -f UTF-8 -t UTF-16LE "$1" >> "$2"
