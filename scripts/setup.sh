#!/bin/sh
# Installs every Debian package that building, running and testing Quillomere needs.
# Non-interactive and idempotent: when everything is present it does nothing, not even apt-get update.
set -eu
export DEBIAN_FRONTEND=noninteractive

BUILD="g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-declarative-dev qt6-svg-dev qt6-5compat-dev qcoro-qt6-dev
  libsqlite3-dev zlib1g-dev libxcb1-dev libxcb-keysyms1-dev libssl-dev"
# QML modules are separate packages with no dependencies between them:
# every `import` used at run time needs its own package (the file dialog drawn by Qt Quick
# imports Qt.labs.folderlistmodel).
QML="qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel
  qml6-module-qt5compat-graphicaleffects qml6-module-qttest qml6-module-qt-labs-platform
  qml6-module-qtquick-shapes"
# Inter is the interface font; the emoji font keeps emoji letter tiles from showing a missing glyph.
RUNTIME="qt6-qpa-plugins libqt6svg6 libssl3 libgl1-mesa-dri fonts-dejavu-core fonts-inter fonts-noto-color-emoji"
# Headless testing: X server (xauth is only a Recommends of xvfb), key injection,
# window tree, tray host, private D-Bus, a real notification server, TLS peer, the peers
# that check our files, the validators of the desktop files, and the DNS-over-HTTPS fake that
# speaks HTTP/2 over TLS (hypercorn with h2). Openbox: a window manager that hands windows the keyboard.
# gdb: the soak test prints every thread's stack of an application that does not end when asked.
TEST="xvfb xauth xdotool x11-utils trayer openbox dbus dunst openssl
  unzip zip python3 python3-openpyxl python3-xlsxwriter xlsx2csv libxml2-utils
  desktop-file-utils appstream python3-hypercorn python3-h2 gdb"

# The sanitizer build and the fuzz targets: clang with its sanitizer and libFuzzer runtimes, and
# llvm-symbolizer (package llvm): without it the sanitizers' stacks stay unsymbolised, the leak
# suppressions (which name functions) match nothing, and every leak inside Qt is reported.
SANITIZE="clang libclang-rt-14-dev llvm"

# Benchmarks: bench/formats compares our XLSX writer with libxlsxwriter.
BENCH="libxlsxwriter-dev"

PKGS="$BUILD $QML $RUNTIME $TEST $SANITIZE $BENCH ${EXTRA_PKGS:-}"

missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
  echo "setup: all packages present"
  exit 0
fi
echo "setup: installing:$missing"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
