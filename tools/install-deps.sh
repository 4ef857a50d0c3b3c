#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: asks dpkg first and stays quiet when everything is there.
set -euo pipefail

packages=(
  # compiler and build
  build-essential cmake ninja-build ccache pkg-config lld
  # Qt 6 (Core, Gui, Widgets, Network)
  qt6-base-dev libgl-dev
  # saved passwords in the desktop's keyring (Secret Service)
  qtkeychain-qt6-dev
  # encrypted SQLite and its command-line tool (tests read files back with it)
  libsqlcipher-dev sqlcipher
  # MD5, HMAC-SHA1, Base64
  libssl-dev
  # QR symbols, and a reader that checks them in tests
  libqrencode-dev zbar-tools
  # AMR-NB voice clips
  libopencore-amrnb-dev
  # JPEG 6b interface, bound at run time
  libjpeg62-turbo libjpeg62-turbo-dev
  # HTTP client
  libcurl4-openssl-dev
  # CJK font for the skins' Chinese faces
  fonts-wqy-zenhei fontconfig
  # the emoji font the system emoticons are drawn from at build time (OFL)
  fonts-noto-color-emoji
  # the font configuration read on a worker at the start (its interface)
  libfontconfig-dev
  # the installer's menu entries are checked with desktop-file-validate
  desktop-file-utils
  # the file-type icons where the desktop's theme has none
  adwaita-icon-theme
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # proxies the connection tests sign in through
  dante-server tinyproxy
  # the X server and the session bus the start-up test starts the whole program beside
  xvfb dbus-daemon
  # the tests that drive whole programs on that server: input through XTest, drawing through
  # Damage, windows and the screen through Xlib
  libx11-dev libxtst-dev libxdamage-dev
  # the browser control (Qt WebEngine)
  qt6-webengine-dev
  # the idle time of an X11 desktop (screen-saver extension through xcb)
  libxcb1-dev libxcb-screensaver0-dev
  # remote assistance serves the X11 desktop: the screen through shared memory, input through XTest
  libxcb-shm0-dev libxcb-xtest0-dev
  # playing voice clips (PulseAudio simple API, also served by PipeWire)
  libpulse-dev
  # the short event sounds (libcanberra; no sound-server plug-in)
  libcanberra-dev
  # voice calls: the SIP stack (SIP, SDP, RTP) and its audio helpers (G.711)
  libre-dev librem-dev
  # the SIP peers of the voice tests: conformance scenarios and a real user agent
  sip-tester baresip
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [[ "$status" == ii* ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
