#!/bin/sh
# scripts/setup.sh: makes sure the tools and libraries that a make target needs are installed, and
# installs the missing ones on Debian and Ubuntu. It says nothing and takes a few milliseconds when
# everything is there, since `make run` calls it on every start.
#
# Usage: scripts/setup.sh MODE, where MODE is one of the modes in Groups below.
set -eu

# What the build needs, one requirement a line:
#   group  check  argument  Debian packages (comma-separated)  what it is, for the messages
# A check is one of the have_* routines below, called with the argument. A new need is one line
# here, in its own group if no mode takes it yet, and that group added to its modes in Groups.
Requirements='
build  have_cxx20   -                      g++               a C++20 compiler
build  have_tool    cmake                  cmake             CMake
build  have_tool    ninja                  ninja-build       Ninja
test   have_header  gtest/gtest.h          libgtest-dev      GoogleTest
test   have_header  gmock/gmock.h          libgmock-dev      GoogleMock
bench  have_header  benchmark/benchmark.h  libbenchmark-dev  Google Benchmark
fuzz   have_tool    cmake                  cmake             CMake
fuzz   have_tool    ninja                  ninja-build       Ninja
fuzz   have_fuzzer  clang++                clang,libclang-rt-14-dev  clang with libFuzzer
cross  have_tool    x86_64-w64-mingw32-g++  g++-mingw-w64-x86-64-posix  the MinGW-w64 cross compiler
cross  have_tool    aarch64-linux-gnu-g++  g++-aarch64-linux-gnu,binutils-aarch64-linux-gnu  the aarch64 cross compiler
cross  have_tool    sha256sum              coreutils         sha256sum
emulators  have_tool  wine                 wine,wine64       Wine
emulators  have_tool  qemu-aarch64         qemu-user         qemu-user
format  have_tool   clang-format           clang-format      clang-format
man     have_tool   groff                  groff-base        groff
man     have_tool   mandoc                 mandoc            mandoc
deb     have_tool   dpkg-buildpackage      dpkg-dev          dpkg-buildpackage
deb     have_tool   dh                     debhelper         debhelper
deb     have_tool   lintian                lintian           lintian
web     have_tool   em++                   emscripten        Emscripten
web     have_tool   node                   nodejs            Node.js
web     have_tool   npm                    npm               npm
browser have_tool   chromium               chromium          Chromium
browser have_node    20                     nodejs            Node.js 20 or later, for playwright-core
'

# The requirement groups that each mode needs. `make test` builds the benchmark programs too;
# ci is everything .ci/run uses, so that none of its checks is left out on a fresh machine.
Groups() {
    case $1 in
        build) echo build ;;
        bench) echo build bench ;;
        test) echo build test bench ;;
        fuzz) echo fuzz ;;
        dist) echo build cross ;;
        ports) echo build test cross emulators ;;
        deb) echo build deb ;;
        web) echo web ;;
        test-web) echo web browser ;;
        ci) echo build test bench format man cross emulators deb ;;
        *) return 1 ;;
    esac
}

Say() { printf 'setup: %s\n' "$*" >&2; }

have_tool() { command -v "$1" >/dev/null 2>&1; }

# Node.js of at least the given major version.
have_node() {
    have_tool node && [ "$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null)" -ge "$1" ]
}

# The compiler CMake will pick: $CXX when set, otherwise the first of c++, g++ and clang++. It
# must accept -std=c++20.
compiler=''
have_cxx20() {
    if [ -n "${CXX:-}" ]; then set -- "$CXX"; else set -- c++ g++ clang++; fi
    for candidate; do
        # $candidate is split on purpose: CXX may hold a launcher and the compiler.
        if $candidate -std=c++20 -x c++ -E - </dev/null >/dev/null 2>&1; then
            compiler=$candidate
            return 0
        fi
    done
    return 1
}

# A compiler that links a program with the fuzzer and the sanitizers: the fuzz build needs clang
# and its run-time libraries, which Debian packages apart.
have_fuzzer() {
    have_tool "$1" || return 1
    scratch=$(mktemp -d)
    printf '%s\n' 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
        >"$scratch/probe.cpp"
    if "$1" -fsanitize=fuzzer,address,undefined "$scratch/probe.cpp" -o "$scratch/probe" \
        >/dev/null 2>&1; then
        rm -rf "$scratch"
        return 0
    fi
    rm -rf "$scratch"
    return 1
}

# A header in the compiler's include search list, or in one of the usual install prefixes (where
# CMake looks for the libraries' package files even when the compiler does not).
include_dirs=''
have_header() {
    if [ -z "$include_dirs" ]; then
        if [ -n "$compiler" ]; then
            include_dirs=$($compiler -x c++ -E -v - </dev/null 2>&1 |
                sed -n '/^#include <\.\.\.> search starts here:$/,/^End of search list\.$/s/^ //p')
        fi
        include_dirs="$include_dirs
/usr/local/include
/usr/include
/opt/homebrew/include
/opt/local/include"
        for prefix in $(printf '%s' "${CMAKE_PREFIX_PATH:-}" | tr ':;' '  '); do
            include_dirs="$include_dirs
$prefix/include"
        done
    fi
    saved_ifs=$IFS
    IFS='
'
    for dir in $include_dirs; do
        if [ -f "$dir/$1" ]; then
            IFS=$saved_ifs
            return 0
        fi
    done
    IFS=$saved_ifs
    return 1
}

# Sets missing_packages and missing_names from the requirements of the mode's groups.
FindMissing() {
    missing_packages=''
    missing_names=''
    for group in $groups; do
        while read -r row_group check argument packages what; do
            [ "$row_group" = "$group" ] || continue
            "$check" "$argument" && continue
            for package in $(printf '%s' "$packages" | tr ',' ' '); do
                case " $missing_packages " in
                    *" $package "*) ;;
                    *) missing_packages="$missing_packages $package" ;;
                esac
            done
            missing_names="$missing_names${missing_names:+, }$what"
        done <<END
$Requirements
END
    done
}

if [ $# -ne 1 ] || ! groups=$(Groups "$1"); then
    Say "usage: $0 build|bench|test|fuzz|dist|ports|deb|web|test-web|ci"
    exit 2
fi
FindMissing
[ -z "$missing_packages" ] && exit 0

# Install through apt-get: directly as root, through sudo when it needs no password. Anything
# else stops here, before a build that could only fail further on.
if ! have_tool apt-get; then
    Say "missing $missing_names. Install them with your system's package manager" \
        "(the Debian packages are:$missing_packages), or run make with SETUP=true to skip this check."
    exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
    as_root=''
elif have_tool sudo && sudo -n true 2>/dev/null; then
    as_root='sudo -n'
else
    Say "missing $missing_names. Install them with: sudo apt-get install$missing_packages"
    exit 1
fi
Say "installing $missing_names:$missing_packages"
# Other installs may hold the package lock for a while: wait for it instead of failing.
AptGet() {
    $as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -q -y -o DPkg::Lock::Timeout=600 "$@" >&2
}
# shellcheck disable=SC2086  # the package list is split on purpose
if ! AptGet update || ! AptGet install --no-install-recommends $missing_packages; then
    Say "apt-get could not install:$missing_packages"
    exit 1
fi
include_dirs=''
FindMissing
if [ -n "$missing_packages" ]; then
    Say "still missing after the install: $missing_names"
    exit 1
fi
