#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and play.
# Safe to run again: it only asks apt-get for what is missing. The package manager's own output
# goes to a log file (named on the one line printed); on failure the log's last lines are shown.
# ZAV_VERBOSE=1 shows the package manager's output as it runs.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  nlohmann-json3-dev libssl-dev libcli11-dev libbullet-dev
  libmpg123-dev libsndfile1-dev
  sox lame flac vorbis-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libsdl2-dev libepoxy-dev libimgui-dev libstb-dev fonts-dejavu-core
  libfreetype-dev libgl1-mesa-dri libegl-mesa0
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

LOG_DIR="$ROOT/build/logs"
mkdir -p "$LOG_DIR"
LOG="$LOG_DIR/deps-install.log"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "zav: installing ${#missing[@]} Debian packages needed to build and play (${missing[*]}); log: $LOG"
install() {
  $SUDO apt-get update &&
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
}
if [ "${ZAV_VERBOSE:-0}" = 1 ]; then
  rc=0
  install 2>&1 | tee "$LOG" || rc=$?
else
  rc=0
  install >"$LOG" 2>&1 || rc=$?
fi
if [ "$rc" -ne 0 ]; then
  echo "zav: installing the packages failed (exit $rc). The log's last lines ($LOG):" >&2
  tail -n 20 "$LOG" | sed 's/^/  | /' >&2
  exit "$rc"
fi
echo "zav: packages installed"
