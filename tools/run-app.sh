#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the application as the
# user who runs it (root only to install what is missing, through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
# Configured once: the build itself configures again when a CMake file changed.
if [ ! -f build/default/CMakeCache.txt ]; then
  cmake --preset default
fi
cmake --build --preset default --parallel "$(nproc)"

app=build/default/app/app/main/vuruvizid
if [ ! -x "$app" ]; then
  echo "The application itself is not built yet. What the build holds now:"
  find build/default -maxdepth 4 -type f \( -name 'libvuruvizid_*.a' -o -name '*.so' -o -name '*.dylib' -o -name 'vuruvizid-*' \) \
    -printf '  %P\n' | sort
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "Starting the application as root: it scans and cleans root's home folder. Start it as yourself to look after yours."
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the application on a virtual display (xvfb-run)."
  # A virtual display has no desktop session: without a session bus of its
  # own, a bus started on demand would bring a keyring that waits for a
  # person to unlock it.
  export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/session-bus}"
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
fi
exec "$app" "$@"
