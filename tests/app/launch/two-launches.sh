#!/bin/sh
# Launches the real application twice for one user, on a private home: the first moves the
# store it finds at the old doubled folder into place and runs; the second hands over to the
# first and ends at once, leaving the first running.
#   two-launches.sh <quillomere executable>
set -eu
app=$1
if ! command -v python3 >/dev/null 2>&1; then
    echo "SKIP: python3 is not installed"
    exit 77
fi
home=$(mktemp -d)
first=""
cleanup() {
    if [ -n "$first" ]; then
        kill "$first" 2>/dev/null || true
        wait "$first" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No session bus: notifications and the appearance setting fall back quietly.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus"
export QT_QPA_PLATFORM=offscreen

old="$XDG_DATA_HOME/Quillomere/Quillomere/Quillomere.sqlite"
new="$XDG_DATA_HOME/Quillomere/Quillomere.sqlite"
mkdir -p "$(dirname "$old")"
# A store of ours (it carries our application id) with a row of its own to find again.
python3 -c "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('pragma application_id=1364544589'); c.execute('create table kept(x)'); c.execute(\"insert into kept values('mine')\"); c.commit()" "$old"

"$app" >"$home/first.log" 2>&1 &
first=$!
i=0
# Listening comes first, the store right after it.
until [ -S "$XDG_RUNTIME_DIR/quillomere.socket" ] && [ -f "$new" ]; do
    i=$((i + 1))
    [ $i -le 300 ] || fail "the first launch did not start up (listening, store at $new): $(cat "$home/first.log")"
    kill -0 "$first" 2>/dev/null || fail "the first launch ended: $(cat "$home/first.log")"
    sleep 0.1
done

[ ! -e "$old" ] || fail "the store is still at $old"
kept=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('select x from kept').fetchone()[0])" "$new")
[ "$kept" = "mine" ] || fail "the moved store lost its rows"

second_rc=0
timeout 20 "$app" >"$home/second.log" 2>&1 || second_rc=$?
[ "$second_rc" -eq 0 ] || fail "the second launch ended with $second_rc: $(cat "$home/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first launch did not survive the second"
echo "two launches: one instance"
