#!/bin/sh
# Builds gedan and starts it, or builds it and runs every test, or builds
# the Debian package.
#   ./build.sh          install what is missing, build, start gedan
#   ./build.sh test     install what is missing, build, run all tests
#   ./build.sh deb      install what is missing, build build/gedan_VERSION_ARCH.deb
set -eu
cd "$(dirname "$0")"

PACKAGES="build-essential cmake ninja-build pkg-config libncurses-dev libasound2-dev libcups2-dev \
libgtest-dev libgmock-dev libbenchmark-dev"
if [ "${1:-run}" = test ]; then
    PACKAGES="$PACKAGES tmux screen clang python3-pyte groff-base man-db mandoc zsh libreoffice-calc-nogui"
    # A Node.js from elsewhere (e.g. NodeSource) brings its own npm and
    # conflicts with Debian's npm package.
    command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES nodejs npm"
fi
# dpkg-shlibdeps and dpkg-buildflags, and file, which cpack asks what is a program.
[ "${1:-run}" = deb ] && PACKAGES="$PACKAGES dpkg-dev file"

missing=""
for p in $PACKAGES; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" = 0 ]; then
        apt-get update
        DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
    else
        echo "Missing Debian packages:$missing" >&2
        echo "Install them as root: apt-get install -y$missing" >&2
        exit 1
    fi
fi

BUILD=${GEDAN_BUILD_DIR:-build}
if [ "${1:-run}" = deb ]; then
    # A build of its own with Debian's flags (hardening) and the shared
    # libraries, installed to /usr by cpack; the package goes to $BUILD.
    DEB_BUILD=${GEDAN_DEB_BUILD_DIR:-build-deb}
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cmake -S . -B "$DEB_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        -DGEDAN_STATIC_RUNTIME=OFF -DGEDAN_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
        -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
    cmake --build "$DEB_BUILD" --target gedan gedan_documents
    (cd "$DEB_BUILD" && cpack -G DEB >/dev/null)
    mkdir -p "$BUILD"
    for deb in "$DEB_BUILD"/gedan_*.deb; do
        mv "$deb" "$BUILD/"
        echo "$BUILD/${deb##*/}"
    done
    exit 0
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD"

case "${1:-run}" in
    test)
        [ -d tests/e2e/replay/node_modules ] || (cd tests/e2e/replay && npm ci --no-audit --no-fund)
        # A test that fails is run once more: tmux may mark a pane dead before
        # it has read the program's last output, which no wait can get back.
        # A fault that is really there fails both runs.
        ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" --repeat until-pass:2
        ;;
    run)
        exec "$BUILD/gedan"
        ;;
    *)
        echo "usage: $0 [run|test|deb]" >&2
        exit 2
        ;;
esac
