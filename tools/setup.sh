#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and benchmark.
# Idempotent: asks apt only for what is missing, and refreshes the package lists
# only when something has to be installed. Run as root on Debian 12.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git clang libclang-rt-14-dev
  # application: Qt 6.4 and friends
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-5compat-dev qml6-module-qt5compat-graphicaleffects qt6-svg-dev libqt6svg6
  # the effects the first frame draws carry shaders compiled at build time (qt_add_shaders)
  qt6-shadertools-dev
  qt6-multimedia-dev qml6-module-qtmultimedia
  # the dashboard clip is rendered with ffmpeg (tools/render-dashboard-video.sh); Qt Multimedia plays it with FFmpeg
  ffmpeg libavcodec59 libavformat59 libswscale6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-shapes qml6-module-qtquick-window
  qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript qml6-module-qttest
  qml6-module-qtqml qml6-module-qtqml-models
  qt6-networkauth-dev
  # a held key's repeats: XKB's detectable auto-repeat asked of the X server
  libxcb-xkb-dev
  qcoro-qt6-dev nlohmann-json3-dev libssl-dev libsecret-1-dev libsystemd-dev
  libcurl4-openssl-dev fonts-inter
  # links and the sign-in open the desktop's browser through xdg-open
  xdg-utils
  # libkwvc
  libevent-dev libjansson-dev zlib1g-dev libhttp-parser-dev
  # tests
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3 openssl
  xvfb xauth libgl1-mesa-dri dbus dbus-bin dbus-x11 gnome-keyring util-linux
  # the test kit types keys into Qt's window-system queue as a display's plugin does
  qt6-base-private-dev
  # benchmarks' peers
  hyperfine fdupes jdupes rmlint curl libc-ares-dev
  # the window benchmark clicks through the application as a person would
  xdotool
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup.sh: every package is installed"
  exit 0
fi

# Root only for the installing itself: an ordinary user whose machine has
# everything goes on without it, and one that lacks something is asked for it
# through sudo.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup.sh: these packages are missing: ${missing[*]}" >&2
    echo "setup.sh: run it once as root to install them" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "setup.sh: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
