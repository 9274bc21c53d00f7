#!/usr/bin/env bash
# Installs the Debian packages that are missing, for running the program (`install-deps.sh run`, used by
# run.sh), for everything: building, testing and benchmarking (`install-deps.sh all`, the default), or for
# the Windows build (`install-deps.sh windows`).
set -euo pipefail

# Building and running the program (xdg-open hands web addresses to the browser; ping and traceroute
# serve the quick test panel; the program loads fontconfig's configuration itself at start-up), with a
# virtual screen and a screenshot tool for machines without a display. IEEE's list of MAC address blocks
# (ieee-data) becomes the scan results' vendor table at build time.
run_packages=(
  cmake
  ninja-build
  g++
  pkg-config
  qt6-base-dev
  qt6-base-dev-tools
  qt6-qpa-plugins
  qt6-translations-l10n
  libgl-dev
  qcoro-qt6-dev
  libsqlite3-dev
  libserialport-dev
  libfontconfig-dev
  libxcb1-dev
  libssl-dev
  iputils-ping
  traceroute
  fonts-noto-cjk
  fonts-material-design-icons-iconfont
  ieee-data
  xdg-utils
  xvfb
  xauth
  imagemagick
)

# The tests, the benchmarks, the native library's Windows build, the fuzz targets (clang with libFuzzer and
# the sanitizers' runtime, llvm-symbolizer for their reports), input to the program under a virtual
# screen for checks by hand, nmap, which the scanner's benchmark runs beside it for scale, and a real
# NetworkManager with polkit and a DHCP server (dnsmasq's program only, no service of its own) that the
# address tests start in network namespaces of their own.
test_packages=(
  clang-format
  xdotool
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  sqlite3
  g++-mingw-w64-x86-64
  wine64
  wine
  plocate
  clang
  libclang-rt-14-dev
  llvm-14
  nmap
  iproute2
  network-manager
  polkitd
  dnsmasq-base
)

# Making and checking the Debian package (scripts/package.sh): dpkg-shlibdeps reads its dependencies
# from the binaries; lintian, appstreamcli and desktop-file-validate check it.
package_packages=(
  dpkg-dev
  fakeroot
  lintian
  appstream
  desktop-file-utils
)

# The Windows build (scripts/build-windows.sh): MinGW-w64 with posix threads, the host's Qt tools, the
# tools that unpack Debian's source and binary packages, tcl for SQLite's amalgamation, GoogleTest's
# sources, the locale sources (Wine's Chinese locale is compiled from them), Wine with its own fonts (line edits draw nothing without them), zip for the package; and what
# running needs, since a tool of the build is built for Linux as well.
windows_packages=(
  cmake
  ninja-build
  g++-mingw-w64-x86-64-posix
  qt6-base-dev
  qt6-base-dev-tools
  qt6-translations-l10n
  dpkg-dev
  tcl
  locales
  googletest
  wine64
  wine
  fonts-wine
  fonts-noto-cjk
  fonts-material-design-icons-iconfont
  zip
  unzip
  xvfb
  xauth
  imagemagick
)

case "${1:-all}" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${test_packages[@]}" "${package_packages[@]}") ;;
  windows) packages=("${run_packages[@]}" "${windows_packages[@]}") ;;
  *)
    echo "usage: $0 [run|package|all|windows]" >&2
    exit 2
    ;;
esac

# One query for all of them: this runs at every start of the program.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '/ install ok installed$/ { print $1 }' || true)
missing=()
for p in "${packages[@]}"; do
  if ! grep -qxF "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another install may hold dpkg's lock (an unattended upgrade, a second script): wait for it.
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
# NetworkManager is installed for the tests, which start their own copy in a network namespace: the
# machine's own service must not start and take over its network cards. While it is installed, no
# service may start (policy-rc.d), and its units are disabled afterwards. A NetworkManager the machine
# already had is not among the missing packages and is left alone.
fresh_nm=
if printf '%s\n' "${missing[@]}" | grep -qx network-manager; then
  fresh_nm=1
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
    $SUDO chmod 755 /usr/sbin/policy-rc.d
    trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
  fi
fi
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
if [ -n "$fresh_nm" ] && command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
  $SUDO systemctl disable --now NetworkManager.service NetworkManager-wait-online.service \
    NetworkManager-dispatcher.service >/dev/null 2>&1 || true
fi
