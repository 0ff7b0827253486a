# shellcheck shell=bash disable=SC2034  # the package lists are read by the scripts that source this
# Shared by scripts/run and scripts/test: sourced, not run.

# Runs a command and shows its output only when it fails.
quietly() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# Installs the Debian packages named that this machine lacks; as another user
# it prints the one command to run and stops.
ensure_packages() {
  local package status missing=()
  for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]} ..."
  export DEBIAN_FRONTEND=noninteractive
  quietly apt-get update
  quietly apt-get install -y --no-install-recommends "${missing[@]}"
}

# fluid: FLTK's CMake configuration refuses to load without it. zlib1g-dev:
# the menus' PNG icons are compressed with it.
BUILD_PACKAGES=(g++ make cmake libfltk1.3-dev fluid zlib1g-dev)
# kelda-log's tests: xmllint reads the SVG back, promtool (in prometheus)
# checks the metrics file, the node exporter serves it and curl scrapes it.
# clang and its runtime build the libFuzzer targets.
# clang-format and shellcheck check the layout (scripts/check-style).
# xmodmap (in x11-xserver-utils) gives a typed name's letters keys of their own.
# ccache is used where it is installed, but not installed here: on a fresh
# machine its cache is cold, and a cold cache only adds to the build.
TEST_PACKAGES=(clang-format shellcheck libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox xdotool x11-xserver-utils imagemagick procps
  libxml2-utils prometheus prometheus-node-exporter curl clang libclang-rt-14-dev)
# scripts/screenshots: the virtual display, the window manager, the driver and
# the camera; the one font family, so that every machine draws the same text.
SCREENSHOT_PACKAGES=(xvfb xauth openbox xdotool imagemagick fonts-dejavu-core)
# dpkg-dev: dpkg-shlibdeps and dpkg-buildflags; file: cpack finds the programs
# to pass to dpkg-shlibdeps with it.
PACKAGE_PACKAGES=(dpkg-dev file)
# googletest: its sources, built for Windows with the tests.
WINDOWS_BUILD_PACKAGES=(g++ make cmake g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 googletest)
# nsis: makensis, which makes the installer (Debian's package builds 64-bit
# installers too).
WINDOWS_PACKAGE_PACKAGES=(nsis)
# promtool (in prometheus) checks kelda-log.exe's metrics file; xclip: the
# end-to-end test of KELDA.exe pastes a name into the program.
WINDOWS_TEST_PACKAGES=(wine wine64 xvfb xauth openbox xdotool x11-utils imagemagick prometheus xclip)
# bench/fleet: the peer a fleet would pick, and the exporter that serves our
# metrics file, each scraped over loopback.
FLEET_BENCH_PACKAGES=(prometheus-process-exporter prometheus-node-exporter curl procps)
