#!/bin/sh
# scripts/ports.sh: the release binaries for other machines, built with Debian's cross tools, and
# their tests under Wine and qemu-user.
#
# Usage: scripts/ports.sh build [PORT...]   build the ports (all of them by default) in build/port-PORT
#        scripts/ports.sh dist               build all of them into dist/ with SHA256SUMS
#        scripts/ports.sh test [PORT...]     run tests/ports/PortTest.cpp against each port
# The tests need a release build of this machine (RELEASE_DIR, build/release by default), whose
# engine is their reference.
set -eu
cd "$(dirname "$0")/.."

# One port a line: name, CMake toolchain file (- for this machine's compiler), -march level, and
# the program that runs it here (- for none).
Ports='
windows-x86-64     cmake/windows-x86-64.cmake  x86-64     wine
windows-x86-64-v3  cmake/windows-x86-64.cmake  x86-64-v3  wine
linux-x86-64       -                           x86-64     -
linux-x86-64-v3    -                           x86-64-v3  -
linux-aarch64      cmake/linux-aarch64.cmake   armv8-a    qemu-aarch64
'

Say() { printf 'ports: %s\n' "$*" >&2; }

# Sets toolchain, march and runner from the port's line; fails for an unknown name.
Lookup() {
    line=$(printf '%s\n' "$Ports" | awk -v name="$1" '$1 == name')
    if [ -z "$line" ]; then
        Say "unknown port $1; the ports are:" "$(AllPorts | tr '\n' ' ')"
        exit 2
    fi
    # shellcheck disable=SC2086  # the line is split into its fields on purpose
    set -- $line
    toolchain=$2 march=$3 runner=$4
}

AllPorts() { printf '%s\n' "$Ports" | awk 'NF { print $1 }'; }

Build() {
    Lookup "$1"
    dir=build/port-$1
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        if [ "$toolchain" = - ]; then set --; else set -- -DCMAKE_TOOLCHAIN_FILE="$toolchain"; fi
        cmake --preset release -B "$dir" -DKELVARA_ARCH="$march" -DKELVARA_STATIC=ON "$@" \
            >/dev/null
    fi
    # The engine alone: the tests and tools of the tree run on this machine only.
    cmake --build "$dir" --target kelvara
}

# The binary of a built port.
Binary() {
    case $1 in
        windows-*) echo "build/port-$1/kelvara.exe" ;;
        *) echo "build/port-$1/kelvara" ;;
    esac
}

# True when this processor runs code of the port's level: a current-processor (v3) port needs
# AVX2 and BMI2.
CanRun() {
    Lookup "$1"
    [ "$march" != x86-64-v3 ] && return 0
    grep -qw avx2 /proc/cpuinfo && grep -qw bmi2 /proc/cpuinfo
}

Test() {
    failed=''
    for port; do
        if ! CanRun "$port"; then
            Say "$port skipped: this processor lacks AVX2 or BMI2"
            continue
        fi
        Lookup "$port"
        binary=$PWD/$(Binary "$port")
        [ "$runner" = - ] && runner=''
        Say "testing $port: ${runner:+$runner }$binary"
        if ! KELVARA_PORT=$binary KELVARA_PORT_RUNNER=$runner \
            "${RELEASE_DIR:-build/release}/kelvara_port_tests"; then
            failed="$failed $port"
        fi
    done
    if [ -n "$failed" ]; then
        Say "failed:$failed"
        exit 1
    fi
}

if [ $# -lt 1 ]; then
    Say "usage: $0 build|dist|test [PORT...]"
    exit 2
fi
action=$1
shift
# shellcheck disable=SC2046  # one word per port
[ $# -gt 0 ] || set -- $(AllPorts)
case $action in
    build)
        for port; do Build "$port"; done
        ;;
    dist)
        rm -rf dist
        mkdir dist
        for port in $(AllPorts); do
            Build "$port"
            # The version that the build read from the engine's source.
            cache=build/port-$port/CMakeCache.txt
            version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache")
            binary=$(Binary "$port")
            suffix=${binary##*kelvara}
            cp "$binary" "dist/kelvara-$version-$port$suffix"
        done
        (cd dist && sha256sum kelvara-* >SHA256SUMS)
        ls -l dist
        ;;
    test)
        for port; do Build "$port"; done
        # Wine keeps its own Windows installation in a folder of the build tree, made once;
        # without a display it only says so on standard error.
        export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all
        for port; do
            Lookup "$port"
            if [ "$runner" = wine ] && [ ! -d "$WINEPREFIX" ]; then
                Say "making the Wine folder $WINEPREFIX"
                wine wineboot --init >/dev/null 2>&1
            fi
        done
        Test "$@"
        ;;
    *)
        Say "usage: $0 build|dist|test [PORT...]"
        exit 2
        ;;
esac
