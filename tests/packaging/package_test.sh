#!/usr/bin/env bash
# The package of this build: its desktop entry and metadata validate, its contents and
# dependencies are what an installation needs, and the launcher of the package unpacked in a
# scratch root starts the window under a private X server, making the user's program folder
# there (HOME points at a scratch folder); a second start after an "upgrade" links the new
# files, drops the removed ones and leaves the user's files alone.
#   package_test.sh SOURCE BUILD      (PACKAGE_TEST_SHOT=file.png saves a picture of the screen)
set -euo pipefail
src=$1
build=$2
id=org.vantorel.Vantorel
scratch=$(mktemp -d)
xpid=""
apid=""
cleanup() {
  [ -n "$apid" ] && kill "$apid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

deb=$("$src/scripts/package" --build "$build" --out "$scratch" --no-compress)
[ -f "$deb" ] || fail "no package made"
root=$scratch/root
dpkg-deb -x "$deb" "$root"

# Contents and dependencies.
listing=$(dpkg-deb -c "$deb")
for path in ./opt/vantorel/Vantorel ./opt/vantorel/UTILS/KestTools/KestSNES/KestSNES \
  ./opt/vantorel/UTILS/KestTools/KestSNES/KestInfo.cfg ./opt/vantorel/style.css ./opt/vantorel/SKINS/Dark.qss \
  ./usr/bin/vantorel ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/icons/hicolor/48x48/apps/$id.png \
  ./usr/share/icons/hicolor/256x256/apps/$id.png; do
  grep -q " $path\( \|$\)" <<<"$listing" || fail "$path is not in the package"
done
grep -q ' ./opt/vantorel/UTILS/7z/7zz -> /usr/bin/7zz$' <<<"$listing" || fail "7zz does not point at the 7zip package's"
# Nothing under /opt/vantorel is the user's: no CFG, DB or other writable folder, nothing writable by others.
grep -E ' \./opt/vantorel/(CFG|DB|ROMs|ROMs7z|EMU|IMAGES|TEMP|LOG)/' <<<"$listing" && fail "user folders in the package"
awk '$2 != "root/root" || (substr($1, 1, 1) != "l" && (substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w"))' <<<"$listing" |
  grep . && fail "members not owned by root or writable by others"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in 7zip libqt6widgets6 libarchive13 libsqlite3-0; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
for size in 48 64 128 256; do
  [ "$(identify -format '%m %wx%h' "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png")" = "PNG ${size}x$size" ] ||
    fail "the ${size}x$size icon is not a PNG of that size"
done

# The desktop entry and the metadata as installed.
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metadata does not validate"
grep -qx 'Categories=Game;Emulator;' "$root/usr/share/applications/$id.desktop" || fail "categories"
grep -q '^Comment\[ru\]=' "$root/usr/share/applications/$id.desktop" || fail "no Russian comment"

# A private X server; -displayfd chooses a free display, so parallel tests do not collide.
exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
display=:$(head -1 "$scratch/display")

home=$scratch/home
mkdir -p "$home"
user=$home/.local/share/vantorel
opt=$root/opt/vantorel
before=$(cd "$opt" && find . | sort)

# Starts the installed launcher as a user would and waits (at most 120 s: a sanitizer build under load) for the window.
start() {
  env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
    VANTOREL_INSTANCE_KEY="VantorelPackage-$$" ASAN_OPTIONS=detect_leaks=0 \
    "$root/usr/bin/vantorel" >"$scratch/app.log" 2>&1 &
  apid=$!
  local window=""
  for _ in $(seq 1200); do
    window=$(xwininfo -display "$display" -root -tree 2>/dev/null | grep -m1 '"Vantorel v.1.16"' | awk '{print $1}') || true
    [ -n "$window" ] && xwininfo -display "$display" -id "$window" | grep -q 'Map State: IsViewable' && break
    window=""
    kill -0 "$apid" 2>/dev/null || fail "the program ended: $(cat "$scratch/app.log")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window within 120 s: $(cat "$scratch/app.log")"
  # the program runs from the user's folder: the catalog is there once the window is up
  for _ in $(seq 100); do [ -f "$user/DB/LOCAL.DB" ] && break; sleep 0.1; done
}
stop() {
  kill "$apid"
  wait "$apid" 2>/dev/null || true
  apid=""
}

start
[ -n "${PACKAGE_TEST_SHOT:-}" ] && import -display "$display" -window root "$PACKAGE_TEST_SHOT"
stop
[ "$(readlink "$user/Vantorel")" = "$opt/Vantorel" ] || fail "Vantorel is not a link to the installed program"
[ "$(readlink "$user/UTILS/KestTools/KestSNES/KestSNES")" = "$opt/UTILS/KestTools/KestSNES/KestSNES" ] || fail "KestSNES link"
[ "$(readlink "$user/SKINS/Dark.qss")" = "$opt/SKINS/Dark.qss" ] || fail "skin link"
[ -f "$user/UTILS/KestTools/KestSNES/KestInfo.cfg" ] && [ ! -L "$user/UTILS/KestTools/KestSNES/KestInfo.cfg" ] ||
  fail "the auditor's configuration is not the user's own copy"
for d in CFG DB IMAGES/SNES/SCR ROMs/NES ROMs7z/NES EMU LOG TEMP UTILS/BIOS; do
  [ -d "$user/$d" ] && [ ! -L "$user/$d" ] || fail "$d is not a folder of the user's"
done
for f in DB/GAMES.DB DB/SECRETS.DB DB/LOCAL.DB; do [ -f "$user/$f" ] || fail "$f was not made in the user's folder"; done
[ "$(cd "$opt" && find . | sort)" = "$before" ] || fail "the program wrote into the installed folder"

# An upgrade: one skin more, the auditor's help script gone. The user's files stay as they are.
echo 'user data' >"$user/CFG/Mine.ini"
echo 'DatFile=mine.dat' >>"$user/UTILS/KestTools/KestSNES/KestInfo.cfg"
cfg=$(cat "$user/UTILS/KestTools/KestSNES/KestInfo.cfg")
echo 'QWidget {}' >"$user/SKINS/Mine.qss"
cp "$opt/SKINS/Dark.qss" "$opt/SKINS/Added.qss"
rm "$opt/UTILS/KestTools/KestSNES/help"
start
stop
[ "$(readlink "$user/SKINS/Added.qss")" = "$opt/SKINS/Added.qss" ] || fail "a new file of the upgrade is not linked"
[ ! -e "$user/UTILS/KestTools/KestSNES/help" ] && [ ! -L "$user/UTILS/KestTools/KestSNES/help" ] ||
  fail "the link to a removed file stays"
[ "$(cat "$user/CFG/Mine.ini")" = 'user data' ] || fail "the user's settings changed"
[ "$(cat "$user/SKINS/Mine.qss")" = 'QWidget {}' ] || fail "the user's own skin changed"
[ "$(cat "$user/UTILS/KestTools/KestSNES/KestInfo.cfg")" = "$cfg" ] || fail "the auditor's configuration was replaced"
echo "package test passed"
