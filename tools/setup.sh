# Sourced by ./run and ./test: installs the Debian packages that are missing, then
# configures and builds into build/ (or $VANTREL_BUILD_DIR).
set -euo pipefail

VANTREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VANTREL_BUILD_DIR="${VANTREL_BUILD_DIR:-$VANTREL_ROOT/build}"

vantrel_packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev libgsf-1-dev libxml2-dev
  # the lock keys' state on X11 (the keyboard extension)
  libxcb-xkb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fontconfig fonts-dejavu-core fonts-liberation2
  poppler-utils python3-olefile python3-xlrd libxml2-utils tidy python3-lxml unrtf
  xsltproc planner-data
  xvfb xauth
  # presses a lock key on the virtual display for the lock indicators' test
  xdotool
  # Qt's SVG icon engine and image plugin: the toolbar and menu pictures, the program's icon
  libqt6svg6
)

vantrel_install_packages() {
  local missing=()
  for p in "${vantrel_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# CI (VANTREL_CI=ON, set by .ci/run) makes every warning an error and, to stay well inside
# its time on two cores, builds no benchmarks and no debug information. A developer's build
# keeps warnings as warnings and builds both. Options given to tools/build.sh come last and win.
vantrel_build() {
  local mode=(-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF -DVANTREL_BENCH=ON -DVANTREL_DEBUG_INFO=ON)
  if [ "${VANTREL_CI:-OFF}" = ON ]; then
    mode=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DVANTREL_BENCH=OFF -DVANTREL_DEBUG_INFO=OFF)
  fi
  cmake -S "$VANTREL_ROOT" -B "$VANTREL_BUILD_DIR" -G Ninja "${mode[@]}" "$@" >/dev/null
  cmake --build "$VANTREL_BUILD_DIR"
}
