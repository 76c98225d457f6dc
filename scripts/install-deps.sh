#!/usr/bin/env bash
# Installs the toolchain when something is missing: mingw-w64, wine (32-bit),
# wine's fonts, Xvfb, a CJK font, clang's sanitizer/fuzzer runtime, GoogleTest,
# Google Benchmark, sigrok-cli (the tests decode the simulated adapter's wire
# traces with it), ImageMagick and xwininfo for screenshots of the window.
#   install-deps.sh [package...]
# also installs the Debian packages named, when missing (a tool only one
# script needs, such as gtkwave). The one place that runs apt-get.
set -euo pipefail
need=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    need+=("$package")
done
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(mingw-w64)
command -v wine >/dev/null || need+=(wine)
[ -d /usr/lib/wine/i386-windows ] || [ -d /usr/lib/i386-linux-gnu/wine ] || need+=(wine32:i386)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xvfb-run >/dev/null || need+=(xvfb)
[ -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ] || need+=(fonts-wqy-microhei)
# Wine's own fonts: lib/wine.sh copies Marlett (caption buttons) into the prefix.
[ -f /usr/share/wine/fonts/marlett.ttf ] || need+=(fonts-wine)
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
[ -d /usr/src/googletest ] || need+=(googletest)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v iconv >/dev/null || need+=(libc-bin)
command -v flock >/dev/null || need+=(util-linux)
command -v sigrok-cli >/dev/null || need+=(sigrok-cli)
command -v ps >/dev/null || need+=(procps)
# The package test unpacks the release zip.
command -v unzip >/dev/null || need+=(unzip)
# Screenshots of the window (headless run.sh, and its test).
command -v import >/dev/null || need+=(imagemagick)
command -v xwininfo >/dev/null || need+=(x11-utils)
command -v xdpyinfo >/dev/null || need+=(x11-utils)
# The scripts' lint.
command -v shellcheck >/dev/null || need+=(shellcheck)
[ ${#need[@]} -eq 0 ] && exit 0

echo "installing: ${need[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
# Recommended packages included: wine needs its X extensions and fonts.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
  "${need[@]}" >/dev/null
