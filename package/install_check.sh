#!/usr/bin/env bash
# Installs the package the way an admin does (apt-get, which also fetches what
# it depends on), starts the installed program from its menu entry's command
# in a private X server, checks that its window shows, and removes the
# package again. Run as root on a Debian 12 machine (CI).
# Usage: install_check.sh PACKAGE.deb
set -euo pipefail

deb=$(realpath "$1")
cd "$(dirname "$0")/.."
installed() { [ "$(dpkg-query -W -f='${Status}' lerv4a 2>/dev/null)" = 'install ok installed' ]; }
if installed; then
    echo "lerv4a is installed already; remove it first" >&2
    exit 1
fi

# Waits for a lock that another apt-get holds instead of failing at once.
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb"
remove() { ! installed || DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=120 lerv4a >/dev/null; }

out=$(mktemp -d)
source tests/e2e/x_session.sh
cleanup_extra() { remove; rm -rf "$out"; }

metainfo=$(dpkg-query -L lerv4a | grep '^/usr/share/metainfo/.*\.metainfo\.xml$')
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
entry=/usr/share/applications/$id.desktop
[ -f "$entry" ] || fail "no menu entry $entry"
program=$(command -v "$(sed -n 's/^Exec=//p' "$entry")") || fail "the entry's command is not on the PATH"
[ "$program" = /usr/bin/Lerv4a ] || fail "the entry starts $program"

start_x_server
start_window_manager
start_program
[ "$ww" = 731 ] && [ "$wh" = 530 ] || fail "client area is ${ww}x${wh}, not 731x530"
pass "the installed $program shows its window '$caption'"
xdotool key alt+F4
expect_ended "Alt+F4"

remove
[ ! -e /usr/bin/Lerv4a ] && [ ! -e "$entry" ] || fail "files left after removing the package"
pass "the package removes cleanly"
