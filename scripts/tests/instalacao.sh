#!/usr/bin/env bash
# What the program leaves on a desktop: `cmake --install` under a prefix (the ready
# program folder, the entry and the icons), and the entry the set-up installs for its
# user; each entry valid for desktop-file-validate and starting its own program.
#   instalacao.sh <build folder> <ON when the build makes the help>
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd)
WITH_HELP=${2:-ON}
SETUP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/setup
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
failures=0

check() {  # name, command...
    local name=$1; shift
    if "$@"; then echo "PASS: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}

exec_of() { sed -n 's/^Exec=//p' "$1"; }

# A prefix with a blank in it: the entry's Exec quotes the program.
PREFIX="$SCRATCH/com espaço"
cmake --install "$BUILD_DIR" --prefix "$PREFIX" >/dev/null
FOLDER="$PREFIX/lib/tablaro"
check "the program is installed and runs"           test -x "$FOLDER/tablaro"
check "the skin is beside it"                       test -f "$FOLDER/Opus.qss"
check "the server installer is beside it"           test -x "$FOLDER/instalar-firebird.sh"
if [ "$WITH_HELP" = ON ]; then
    check "the help is beside it"                   test -s "$FOLDER/Ajuda TABLARO.html"
fi
check "the database folder is there"                test -d "$FOLDER/BD"
for size in 16 32 48 64 128 256; do
    check "the ${size}px icon" test -s "$PREFIX/share/icons/hicolor/${size}x$size/apps/tablaro.png"
done
check "the scalable icon"                           test -s "$PREFIX/share/icons/hicolor/scalable/apps/tablaro.svg"
ENTRY="$PREFIX/share/applications/tablaro.desktop"
check "the installed entry is valid"                desktop-file-validate "$ENTRY"
check "the installed entry starts the installed program" test "$(exec_of "$ENTRY")" = "\"$FOLDER/tablaro\""
check "the entry is an office and database program" grep -qx 'Categories=Office;Database;' "$ENTRY"

# The set-up's entry, for a user whose data folder is in the scratch folder.
(
    export HOME="$SCRATCH/home" XDG_DATA_HOME="$SCRATCH/home/.local/share" TABLARO_BUILD="$BUILD_DIR"
    unset SUDO_USER
    # shellcheck source=../setup
    source "$SETUP"
    install_desktop_entry >/dev/null
)
USER_ENTRY="$SCRATCH/home/.local/share/applications/tablaro.desktop"
check "the set-up's entry is valid"                 desktop-file-validate "$USER_ENTRY"
check "the set-up's entry starts the built program" test "$(exec_of "$USER_ENTRY")" = "\"$BUILD_DIR/tablaro/tablaro\""
check "the set-up installs the icon"                test -s "$SCRATCH/home/.local/share/icons/hicolor/48x48/apps/tablaro.png"
exit $((failures > 0))
