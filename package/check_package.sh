#!/usr/bin/env bash
# Checks a made package as Debian and software centres would: lintian, the
# menu entry, the AppStream metadata, and what the package holds.
# Usage: check_package.sh PACKAGE.deb
set -euo pipefail

deb=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

# No error and no warning; the informational tags are shown, not failed on.
echo "== lintian"
lintian --info --display-info --fail-on error,warning "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$deb" "$root"
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$root"/usr/share/metainfo/*.metainfo.xml)
[ -n "$id" ] || fail "no metainfo with an id"

echo "== desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/$id.desktop"

# Offline: the screenshot's and home page's addresses are not fetched.
echo "== appstreamcli validate"
appstreamcli validate --no-net --strict "$root/usr/share/metainfo/$id.metainfo.xml"

echo "== what the package holds"
[[ "$(file "$root/usr/bin/Lerv4a")" == *', stripped'* ]] || fail "the program is not stripped"
# dpkg-buildflags' hardening, which lintian only mentions: the stack
# protector, and every symbol bound at start-up.
[[ "$(readelf --dyn-syms -W "$root/usr/bin/Lerv4a")" == *' __stack_chk_fail@'* ]] || fail "no stack protector"
[[ "$(readelf --dynamic "$root/usr/bin/Lerv4a")" == *BIND_NOW* ]] || fail "symbols are not bound at start-up"
for side in 48 64 128; do
    icon=$root/usr/share/icons/hicolor/${side}x$side/apps/$id.png
    [[ "$(file "$icon")" == *"PNG image data, $side x $side,"* ]] || fail "$icon is not a $side x $side PNG"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
# The libraries dpkg-shlibdeps found, and the run-time lists of package/CMakeLists.txt.
depends=$(dpkg-deb --field "$deb" Depends)
listed=$(sed -n 's/^set(LERV_\(FONT\|HAND_OVER\)_PACKAGES \(.*\))$/\2/p' "$(dirname "$0")/CMakeLists.txt")
for needed in libc6 libqt6widgets6 $listed; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
echo "package checked: $deb"
