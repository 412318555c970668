#!/usr/bin/env bash
# The .deb as an office computer gets it: made by cpack from the build folder, unpacked into a
# scratch root, its menu entry validated, its dependencies read from the linked libraries, and
# the installed program started with no settings anywhere. The program's start-up mode presses
# the login itself; a painted main window shows that the login found the settings file and
# the database the first start made.
#
#   package_test.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: package_test.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pkg") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/pkg/korvell_*.deb) || fail "no korvell_*.deb made"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libsqlite3-0 libsodium23 libxlsxwriter4; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
entry="$root/usr/share/applications/korvell.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry"
grep -qx 'Name\[zh_CN\]=Korvell管理软件' "$entry" || fail "no Chinese name in $entry"
grep -qx 'Categories=Office;' "$entry" || fail "not in Office: $entry"
for size in 16 24 32 48 64 128 256; do
    [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/korvell.png" ] ||
        fail "no ${size}x${size} icon"
done
for program in korvell korvell-admin korvell-pdf; do
    [ -x "$root/usr/bin/$program" ] || fail "$program missing"
    grep -q "\`$program\`" "$root/usr/share/doc/korvell/README.md" || fail "README names no $program"
done
# The README's install line works as root without sudo (a fresh Debian has none).
grep -E '^    apt-get install \./build/ci/korvell_\*\.deb' "$root/usr/share/doc/korvell/README.md" >/dev/null ||
    fail "the README's install line needs sudo"

# First start on an account that has never run it: nothing beside the program, no settings.
home="$work/home"
mkdir -p "$home"
run() { env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" "$@"; }
status=0
out=$(run QT_QPA_PLATFORM=offscreen KORVELL_BENCH_STARTUP=1 timeout 60 "$root/usr/bin/korvell" \
      2>"$work/stderr") || status=$?
if [ "$status" != 0 ] || ! grep -q '^painted_at_us=[0-9]' <<<"$out"; then
    cat "$work/stderr" >&2
    fail "the installed korvell ended with status $status without passing its login"
fi
[ -f "$home/.config/korvell/path.ini" ] || fail "no per-user path.ini made"
[ -f "$home/.local/share/korvell/korvell.db" ] || fail "no per-user database made"
# The admin tool reads the same file and says so.
admin_out=$(run "$root/usr/bin/korvell-admin" init 2>&1) && fail "init overwrote a database"
grep -q "$home/.config/korvell/path.ini" <<<"$admin_out" || fail "init did not name the file: $admin_out"
echo "package installs; first start passes the login"
