#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds, then either starts the
# program (./setup.sh run), runs the whole test suite (./setup.sh test: in the
# normal build, in a sanitizer build, the fuzz targets for a minute each, and
# the Debian package made, checked, installed and removed again), runs the
# benchmarks (./setup.sh bench) or makes and checks the Debian package
# (./setup.sh package).
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
case "$mode" in
run | test | bench | package) ;;
*) echo "usage: $0 run|test|bench|package" >&2; exit 2 ;;
esac

# What the program needs at run time beyond its libraries: the lists that
# package/CMakeLists.txt also makes the package depend on.
run_time_packages() {
    sed -n "s/^set($1 \\(.*\\))\$/\\1/p" package/CMakeLists.txt
}
read -ra fonts <<<"$(run_time_packages LERV_FONT_PACKAGES)"
read -ra hand_over <<<"$(run_time_packages LERV_HAND_OVER_PACKAGES)"
read -ra translations <<<"$(run_time_packages LERV_TRANSLATION_PACKAGES)"
# GIO (libglib2.0-dev) finds and starts the desktop's program for WAVE files.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libglib2.0-dev "${fonts[@]}" "${hand_over[@]}" "${translations[@]}")
if [ "$mode" = test ]; then
    packages+=(
        xvfb xdotool x11-utils openbox imagemagick
        libgsf-bin libwmf-bin sox
        desktop-file-utils appstream libqt6svg6
        clang libclang-rt-14-dev
        dbus at-spi2-core python3-pyatspi
        mpv
    )
fi
if [ "$mode" = package ] || [ "$mode" = test ]; then
    packages+=(dpkg-dev file lintian appstream desktop-file-utils)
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

# Built as Debian builds its packages: optimised, with dpkg's hardening flags
# (given on the command line: CMake reads the environment's flags only into a
# new build folder); only what the package holds. Then checked.
make_package() {
    flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
    cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DLERV_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
    cmake --build build-package --target Lerv4a manual_pages package_changelog
    rm -f build-package/lerv4a_*.deb
    (cd build-package && cpack)
    package/check_package.sh build-package/lerv4a_*.deb
}
if [ "$mode" = package ]; then
    make_package
    exit
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "$mode" = run ]; then
    cmake --build build --target Lerv4a
    exec build/app/Lerv4a
fi
cmake --build build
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

# The Debian package: made and checked (lintian, menu entry, AppStream
# metadata), then installed with apt-get, started in Xvfb and removed.
make_package
package/install_check.sh build-package/lerv4a_*.deb
