#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds, then either starts the
# program (./setup.sh run), runs the whole test suite (./setup.sh test: in the
# normal build, in a sanitizer build, and the fuzz targets for a minute each)
# or runs the benchmarks (./setup.sh bench).
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
case "$mode" in
run | test | bench) ;;
*) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac

# GIO (libglib2.0-dev) finds and starts the desktop's program for WAVE files;
# it tells the type from the name through the shared MIME database.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libglib2.0-dev shared-mime-info
    fonts-liberation2 fonts-dejavu-core)
if [ "$mode" = test ]; then
    packages+=(
        xvfb xdotool x11-utils openbox imagemagick
        libgsf-bin libwmf-bin sox
        desktop-file-utils
        clang libclang-rt-14-dev
        mpv
    )
fi
if [ "$mode" = bench ]; then
    packages+=(
        xvfb valgrind libgsf-bin
        xdg-utils file dbus
        libxcb1-dev libxcb-damage0-dev libgsf-1-dev
    )
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages (install them as root): ${missing[*]}" >&2
        exit 1
    fi
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

if [ "$mode" = run ]; then
    exec build/app/Lerv4a
fi
if [ "$mode" = bench ]; then
    exec bench/run.sh build
fi
ctest --test-dir build --output-on-failure

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLERV_SANITIZE=ON -DLERV_BENCH=OFF
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure

# Each reader of untrusted bytes fuzzed for a minute (libFuzzer, clang).
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLERV_FUZZ=ON -DLERV_BENCH=OFF
cmake --build build-fuzz --target fuzz_targets
ctest --test-dir build-fuzz -L fuzz -j 4 --output-on-failure
