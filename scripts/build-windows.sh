#!/usr/bin/env bash
# Builds Varnek for Windows x64 on this Linux machine and packages it as the zip a Windows user unpacks
# and runs (build/windows/varnek-VERSION-windows-x64.zip); then runs the Windows test suite under Wine
# and saves a picture of the first screen of the unpacked zip.
#
# The third-party libraries (Qt's qtbase, SQLite, GoogleTest) are cross-built once per machine into
# ~/.cache/varnek/windows/KEY, KEY naming their versions and Qt's configure line; later runs only build
# the program. Nothing in the cache is the user's data: removing it costs one long run.
#
# Usage: scripts/build-windows.sh [--no-tests] [--no-screen] [--bench] [--only REGEX]
# (--bench: afterwards, the start-up benchmark under Wine on a virtual screen. --only: runs just the
# tests whose names match, the left-out ones included, and no first screen; for work on a few cases.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARNEK_BUILD_DIR:-$root/build}/windows
run_tests=1
run_screen=1
run_bench=0
only=
while [ $# -gt 0 ]; do
  case "$1" in
    --no-tests) run_tests=0 ;;
    --no-screen) run_screen=0 ;;
    --bench) run_bench=1 ;;
    --only)
      [ $# -ge 2 ] || { echo "$0: --only needs a regular expression" >&2; exit 2; }
      only=$2 run_screen=0
      shift
      ;;
    *)
      echo "usage: $0 [--no-tests] [--no-screen] [--bench] [--only REGEX]" >&2
      exit 2
      ;;
  esac
  shift
done
# The one-off Qt build may take more cores than the rest, which is the program and its tests.
qt_jobs=${VARNEK_QT_JOBS:-$(nproc)}
jobs=${VARNEK_JOBS:-$(($(nproc) < 5 ? $(nproc) : 5))}
log() { echo "build-windows: $*" >&2; }
elapsed() { echo "$((SECONDS - $1)) s"; }
started=$SECONDS

"$root/scripts/install-deps.sh" windows

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

# Qt and SQLite are built from Debian's own source packages, which apt serves only with a deb-src
# line; Debian 12 ships none. One file of our own holds it, written once.
srcs=/etc/apt/sources.list.d/varnek-deb-src.sources
if [ ! -f "$srcs" ]; then
  log "adding a deb-src line for Debian's archive ($srcs)"
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | $SUDO tee "$srcs" >/dev/null
fi
if ! ls /var/lib/apt/lists/*_debian_dists_bookworm_main_source_Sources* >/dev/null 2>&1; then
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

# --- the cache ---------------------------------------------------------------------------------------

pkgver() { dpkg-query -W -f='${Version}' "$1"; }
srcver() { apt-cache showsrc "$1" | awk '/^Version:/ { print $2; exit }'; }
qt_version=$(srcver qt6-base)
sqlite_version=$(srcver sqlite3)
gtest_version=$(pkgver googletest)
gcc_version=$(pkgver g++-mingw-w64-x86-64-posix)

# What worked for Qt 6.4.2 with MinGW-w64 12 (posix threads):
# - the host's Qt tools (moc, rcc, uic of qt6-base-dev-tools) through -qt-host-path, so nothing is
#   built twice;
# - -no-opengl, no ICU, no D-Bus, no pkg-config (it would find the host's libraries);
# - the bundled zlib, libpng, libjpeg, freetype, harfbuzz and pcre: Debian's MinGW zlib is 32-bit only
#   and there are no others;
# - schannel for TLS, no OpenSSL: Windows' own, nothing to ship;
# - -no-feature-tabletevent: Debian's source tarball lacks src/3rdparty/wintab;
# - -no-feature-directwrite3: Qt 6.4 fails to link qwindows.dll against MinGW's dwrite_3 headers;
# - -no-feature-androiddeployqt: Debian's cross patch otherwise builds it for the target and fails;
# - no SQL, XML, print support or Vulkan: the program uses none of them.
qt_configure=(-release -opensource -confirm-license -nomake examples -nomake tests
  -xplatform win32-g++ -qt-host-path /usr -no-opengl -no-icu -no-dbus -no-pkg-config -no-zstd
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -schannel -no-openssl
  -no-feature-sql -no-feature-xml -no-feature-printsupport -no-feature-androiddeployqt
  -no-feature-vulkan -no-feature-direct2d -no-feature-directwrite3 -no-feature-tabletevent)
key=$(printf '%s\n' "qt=$qt_version" "sqlite=$sqlite_version" "gtest=$gtest_version" "gcc=$gcc_version" \
  "${qt_configure[@]}" | sha256sum | cut -c1-12)
cache=${VARNEK_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/varnek/windows/qt${qt_version%%+*}-$key}
mkdir -p "$cache"
log "third-party libraries in $cache"

# Qt records the toolchain file's path in its CMake packages, so the file lives in the cache beside
# them, not in the source tree (a moved checkout would otherwise break the cached Qt).
toolchain=$cache/mingw-w64.cmake
if [ ! -f "$toolchain" ] || ! cmp -s "$root/native/golib/cmake/mingw-w64.cmake" "$toolchain"; then
  cp "$root/native/golib/cmake/mingw-w64.cmake" "$toolchain"
fi

fetch_source() { # package -> prints the unpacked source folder
  local dir=$cache/src/$1
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq "$1" >&2)
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

if [ ! -f "$cache/qt/.done" ]; then
  t=$SECONDS
  log "cross-building Qt $qt_version (once per machine; about 4 minutes on 15 cores, 20 on 2)"
  qtsrc=$(fetch_source qt6-base)
  rm -rf "$cache/qt-build" "$cache/qt"
  mkdir -p "$cache/qt-build"
  (cd "$cache/qt-build" && "$qtsrc/configure" -prefix "$cache/qt" "${qt_configure[@]}" -- -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) \
    >"$cache/qt-configure.log" 2>&1 || {
    tail -30 "$cache/qt-configure.log"
    exit 1
  }
  log "Qt configured in $(elapsed $t)"
  cmake --build "$cache/qt-build" --parallel "$qt_jobs" >"$cache/qt-build.log" 2>&1 || {
    tail -40 "$cache/qt-build.log"
    exit 1
  }
  cmake --install "$cache/qt-build" >/dev/null
  rm -rf "$cache/qt-build" "$cache/src/qt6-base"
  touch "$cache/qt/.done"
  log "Qt built in $(elapsed $t)"
fi

# SQLite: Debian's source is the full tree, not the amalgamation the program wants; its configure
# (without Tcl bindings, but tcl itself runs the generators) and "make sqlite3.c" make it, and the
# one file cross-compiles by itself. The options are those of Debian's own library that matter.
if [ ! -f "$cache/sqlite/.done" ]; then
  t=$SECONDS
  log "cross-building SQLite $sqlite_version"
  sqsrc=$(fetch_source sqlite3)
  rm -rf "$cache/sqlite-build" "$cache/sqlite"
  mkdir -p "$cache/sqlite-build" "$cache/sqlite/include" "$cache/sqlite/lib"
  (cd "$cache/sqlite-build" && "$sqsrc/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null 2>&1)
  x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 -DSQLITE_OMIT_LOAD_EXTENSION \
    -c "$cache/sqlite-build/sqlite3.c" -o "$cache/sqlite-build/sqlite3.o"
  x86_64-w64-mingw32-ar rcs "$cache/sqlite/lib/libsqlite3.a" "$cache/sqlite-build/sqlite3.o"
  cp "$cache/sqlite-build/sqlite3.h" "$cache/sqlite/include/"
  rm -rf "$cache/sqlite-build" "$cache/src/sqlite3"
  touch "$cache/sqlite/.done"
  log "SQLite built in $(elapsed $t)"
fi

# GoogleTest from the sources Debian installs (googletest), static, so the tests need no more DLLs.
if [ ! -f "$cache/gtest/.done" ]; then
  t=$SECONDS
  log "cross-building GoogleTest $gtest_version"
  rm -rf "$cache/gtest-build" "$cache/gtest"
  cmake -S /usr/src/googletest -B "$cache/gtest-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$cache/gtest" -Dgtest_disable_pthreads=OFF \
    >/dev/null
  cmake --build "$cache/gtest-build" --parallel "$qt_jobs" >/dev/null
  cmake --install "$cache/gtest-build" >/dev/null
  rm -rf "$cache/gtest-build"
  touch "$cache/gtest/.done"
  log "GoogleTest built in $(elapsed $t)"
fi

# QCoro: Debian serves no source package for it, but its development package holds the headers, and
# the program uses only the parts that are headers alone (tasks and signal waits).
qcoro_version=$(apt-cache show qcoro-qt6-dev | awk '/^Version:/ { print $2; exit }')
if [ ! -f "$cache/qcoro-$qcoro_version/.done" ]; then
  log "taking QCoro $qcoro_version's headers from its development package"
  rm -rf "$cache/qcoro-$qcoro_version"
  mkdir -p "$cache/qcoro-$qcoro_version/deb"
  (cd "$cache/qcoro-$qcoro_version/deb" && apt-get download -qq qcoro-qt6-dev 2>/dev/null \
    && dpkg-deb -x qcoro-qt6-dev_*.deb ../root && rm -f qcoro-qt6-dev_*.deb)
  touch "$cache/qcoro-$qcoro_version/.done"
fi
qcoro_include=$cache/qcoro-$qcoro_version/root/usr/include/qcoro6
# Qt's Chinese texts are the same files on every system: the host's, in the cached Qt's own place too,
# where the tests' programs look.
mkdir -p "$cache/qt/translations"
cp -u /usr/share/qt6/translations/qtbase_zh_CN.qm "$cache/qt/translations/"

log "third-party libraries ready after $(elapsed $started)"

# --- the program -------------------------------------------------------------------------------------

# ccache without a base folder: some tests find their data through __FILE__, which must stay absolute.
unset CCACHE_BASEDIR
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
t=$SECONDS
program=$build/program
mkdir -p "$program"
# The icons of the first screen are drawn during the build by a tool of the project, which must run
# here: it is built for Linux first (the program alone, no tests) and handed to the Windows build.
host=$build/host
if [ ! -f "$host/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEK_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$host" --target varnek_iconbake --parallel "$jobs" >/dev/null
# Wine's schannel is a TLS client but cannot load a server's private key: the version check's tests
# run their test server as a Linux program (tests/about/host/), a project of its own built here too.
hostserver=$build/host-versionserver
if [ ! -f "$hostserver/CMakeCache.txt" ]; then
  cmake -S "$root/tests/about/host" -B "$hostserver" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
cmake --build "$hostserver" --parallel "$jobs" >/dev/null
# Qt's own toolchain file chains ours and points CMake at the cached Qt and the host's tools.
cmake -S "$root" -B "$program" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$cache/qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DSQLite3_INCLUDE_DIR="$cache/sqlite/include" -DSQLite3_LIBRARY="$cache/sqlite/lib/libsqlite3.a" \
  -DGTest_DIR="$cache/gtest/lib/cmake/GTest" -DVARNEK_QCORO_INCLUDE_DIR="$qcoro_include" \
  -DVARNEK_HOST_ICONBAKE="$host/src/varnek_iconbake" \
  -DVARNEK_HOST_VERSIONSERVER="$hostserver/varnek_versionserver" \
  ${VARNEK_UPDATE_HOST+"-DVARNEK_UPDATE_HOST=$VARNEK_UPDATE_HOST"} >"$build/configure.log" || {
  cat "$build/configure.log"
  exit 1
}
cmake --build "$program" --parallel "$jobs"
log "program and tests built in $(elapsed $t)"

# --- the working directory as it ships, and its zip --------------------------------------------------

version=$(sed -n 's/^project(Varnek VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=varnek-$version-windows-x64
dist=$build/$name
rm -rf "$dist" "$build/$name.zip"
mkdir -p "$dist/platforms" "$dist/tls" "$dist/translations" "$dist/golib" "$dist/readme" "$dist/app" "$dist/log"
cp "$program/stage/varnek.exe" "$dist/"
cp "$program/stage/golib/golib.a" "$dist/golib/"
cp "$root/readme/readme.md" "$dist/readme/"
# A cross build has no windeployqt: the DLLs the program links and the plugins it loads are copied by
# hand. Without tls/qschannelbackend.dll there is no TLS at all, so no version check. The program
# draws with its own style over Fusion (built into Qt) and uses PNG alone (built in too), so no style
# or image-format plugin is shipped.
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6Network; do
  cp "$cache/qt/bin/$dll.dll" "$dist/"
done
cp "$cache/qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
cp "$cache/qt/plugins/tls/qschannelbackend.dll" "$dist/tls/"
# The MinGW runtime the program's and Qt's DLLs need (posix threads: libwinpthread).
mingw_gcc=$(dirname "$(x86_64-w64-mingw32-gcc-posix -print-libgcc-file-name)")
mingw_dlls=("$mingw_gcc/libstdc++-6.dll" "$mingw_gcc/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll)
cp "${mingw_dlls[@]}" "$dist/"
# Qt's own texts (the standard dialogs' buttons) in Chinese; the program looks beside itself.
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$dist/translations/"
find "$dist" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
x86_64-w64-mingw32-strip --strip-unneeded "$dist/golib/golib.a"
(cd "$build" && zip -qr9 "$name.zip" "$name")
log "packaged $build/$name.zip ($(du -sh "$dist" | cut -f1) unpacked, $(du -h "$build/$name.zip" | cut -f1) zipped)"

# --- Wine --------------------------------------------------------------------------------------------

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# A prefix of the build's own. A Chinese locale gives Wine's programs the code pages of a Chinese
# Windows (936 for the console and for ANSI), which the console forms assume.
# Wine takes the code pages from the locale's name but the Linux file names' encoding from the C library:
# without a zh_CN.UTF-8 the library knows, Wine cannot make a file with a Chinese name. The locale is
# compiled once into the cache (localedef, package locales) and found through LOCPATH, so that nothing
# of the machine's own set-up changes. Only Wine's processes get it.
if [ ! -f "$cache/locale/zh_CN.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$cache/locale"
  localedef -i zh_CN -f UTF-8 "$cache/locale/zh_CN.UTF-8" >/dev/null 2>&1 || [ -f "$cache/locale/zh_CN.UTF-8/LC_CTYPE" ]
fi
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
zh=(env LOCPATH="$cache/locale" LC_ALL=zh_CN.UTF-8)
# Wine hands a Windows program no QT_* variable of ours; WINE-prefixed ones arrive without the prefix.
# Qt's DLLs and the MinGW runtime are found through WINEPATH, the plugins through the plugin path.
export WINEPATH="$(winpath "$cache/qt/bin");$(winpath "$mingw_gcc");$(winpath /usr/x86_64-w64-mingw32/lib)"
export WINEQT_PLUGIN_PATH=$(winpath "$cache/qt/plugins")
# Without it QtTest's and qDebug's lines go to the debugger channel, not to standard error.
export WINEQT_FORCE_STDERR_LOGGING=1
stop_wine() { "$wineserver" -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  t=$SECONDS
  log "creating the Wine prefix $WINEPREFIX"
  timeout 300 "${zh[@]}" "$wine" wineboot -i >/dev/null 2>&1 || true
  "$wineserver" -w
  log "prefix made in $(elapsed $t)"
fi
# The tests' temporary folders on drive Z: (the Linux root), not C:, so that the build tree's Linux
# paths the tests were given (stand-ins, data files, libraries) resolve from inside them as well: a
# path such as /work/x is taken on the current folder's drive.
wintemp=$build/wintemp
rm -rf "$wintemp" && mkdir -p "$wintemp"
for variable in TEMP TMP; do
  "${zh[@]}" "$wine" reg add 'HKCU\Environment' /v $variable /t REG_SZ /d "$(winpath "$wintemp")" /f >/dev/null 2>&1
done
# The tests run under wineservers of their own (each test area's TMPDIR differs), which read the
# registry from the prefix's files: the server that took the change writes them when it ends. Without
# this the first run after a new prefix finds TEMP on C: and none of the stand-ins.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
# Chinese text needs a CJK font in the prefix; line edits draw nothing without Wine's own fonts.
fonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
for font in /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/wine/fonts/*; do
  [ -f "$fonts/$(basename "$font")" ] || cp "$font" "$fonts/"
done
# The offscreen platform of the widget tests reads fonts itself (FreeType) from one folder
# (QT_QPA_FONTDIR), Qt's lib/fonts unless told otherwise: without it, it finds none and measures every
# glyph as a box of the full size, so that no text is as wide as the program's font makes it. It gets
# the outline fonts the program finds under Wine, the CJK font in both weights and Wine's Tahoma: not
# Wine's bitmap fonts, which FreeType offers at their few sizes only (a font that asks for no family
# would be matched to bitmap Courier, and would not grow with its size).
testfonts=$build/testfonts
rm -rf "$testfonts" && mkdir -p "$testfonts"
ln -s /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc \
  "$fonts/tahoma.ttf" "$fonts/tahomabd.ttf" "$testfonts/"
export WINEQT_QPA_FONTDIR=$(winpath "$testfonts")
# One wineserver for the whole run, kept up between the tests' processes (a new one costs a second);
# it exits 2 when one already serves this prefix, which is as good.
"${zh[@]}" "$wineserver" -p30 || [ $? -eq 2 ]

if [ "$run_tests" = 1 ]; then
  t=$SECONDS
  log "running the Windows test suite under Wine"
  # The tests that cannot run here are listed, each with the reason, in tests/windows/not-under-wine.txt.
  excluded=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' -e 's/.*/^&$/' \
    "$root/tests/windows/not-under-wine.txt" | paste -sd'|')
  leave_out=()
  if [ -n "$only" ]; then
    leave_out=(-R "$only")
  elif [ -n "$excluded" ]; then
    leave_out=(-E "$excluded")
  fi
  # A case that fails is run once more, and fails the run only when it fails again: in a new prefix,
  # under the whole suite's load, Wine has once failed one of a hundred simultaneous process starts
  # (shell.ProcessTest.ManyShortProcessesLeaveNothingBehind), which never came back in later runs.
  # The first failure's output stays in the log above the second run's.
  status=0
  (cd "$program" && WINEQT_QPA_PLATFORM=offscreen timeout 1800 "${zh[@]}" ctest --output-on-failure \
    --parallel "$jobs" --timeout 300 --repeat until-pass:2 "${leave_out[@]}") || status=$?
  log "Windows suite ran in $(elapsed $t)"
  [ $status -eq 0 ] || exit $status
fi

# --- the first screen of the unpacked zip ------------------------------------------------------------

if [ "$run_screen" = 1 ]; then
  # Started from the zip as a user would: its own DLLs and plugins only, a working directory of its
  # own (the unpacked folder), on a virtual screen; the tests' wineserver had no display.
  stop_wine
  "$wineserver" -w
  unpacked=$build/unpacked
  rm -rf "$unpacked" && mkdir -p "$unpacked"
  (cd "$unpacked" && unzip -q "$build/$name.zip")
  shot=$build/first-screen.png
  rm -f "$shot"
  log "starting varnek.exe from the unpacked zip under Wine on a virtual screen"
  (cd "$unpacked/$name" && env -u WINEPATH -u WINEQT_PLUGIN_PATH -u WINEQT_FORCE_STDERR_LOGGING -u WINEQT_QPA_FONTDIR \
    xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" bash -c '
      frame() { import -silent -window root -depth 8 rgb:- 2>/dev/null | md5sum; }
      blank=$(frame)
      timeout 120 env LOCPATH="$4" LC_ALL=zh_CN.UTF-8 "$1" ./varnek.exe >/dev/null 2>&1 &
      # Painted once the screen differs from the empty one and then stays the same for three looks
      # (the card panel fills in after the window shows).
      previous=$blank same=0
      for _ in $(seq 120); do
        sleep 0.5
        current=$(frame)
        if [ "$current" != "$blank" ] && [ "$current" = "$previous" ]; then
          same=$((same + 1))
          [ $same -ge 3 ] && break
        else
          same=0
        fi
        previous=$current
      done
      import -silent -window root "$2"
      "$3" -k' _ "$wine" "$shot" "$wineserver" "$cache/locale") || true
  if [ -f "$shot" ]; then
    echo "First screen of the Windows build saved to $shot"
  else
    log "no picture of the first screen was saved"
    exit 1
  fi
fi

# --- start-up against a minimal window, under Wine ---------------------------------------------------

if [ "$run_bench" = 1 ]; then
  stop_wine
  "$wineserver" -w
  log "start-up benchmark under Wine on a virtual screen"
  (cd "$program/bench" && xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" \
    timeout 1200 "${zh[@]}" "$wine" ./bench_startup.exe --runs "${VARNEK_BENCH_RUNS:-11}") || exit 1
  stop_wine
fi
log "done in $(elapsed $started)"
