#!/usr/bin/env bash
# The set-up's rule for the local server, read from its dry run with the machine's
# answers stubbed: only a server installed in the same run is configured; any other
# keeps its password, its settings and its clients.
set -euo pipefail
SETUP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/setup
failures=0

check() {  # name, condition (0 = holds)
    if [ "$2" -eq 0 ]; then echo "PASS: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}

# configure_server and program_folder_rights under the given machine: installed in this run
# (1/0), the bind address, whether the program's password opens the server (yes/no), and
# whether the server's user is already in the program's group (yes/no).
dry_run() {
    local installed_now=$1 bind=$2 takes_password=$3 in_group=$4
    (
        export TABLARO_SETUP_DRY_RUN=1 TABLARO_BUILD=$(mktemp -d) SUDO_USER=person
        # shellcheck source=../setup
        source "$SETUP"
        SERVER_INSTALLED_NOW=$installed_now
        bind_address() { echo "$bind"; }
        login_works() { cat >/dev/null; [ "$takes_password" = yes ]; }
        server_user() { echo firebird; }
        getent() { return 0; }
        id() { if [ "$in_group" = yes ]; then echo "$2 $GROUP"; else echo "$2"; fi; }
        configure_server
        program_folder_rights
        rm -rf "$TABLARO_BUILD"
    ) 2>&1
}

out=$(dry_run 0 0.0.0.0 no no)
! grep -q 'would run as root: .*\(firebird.conf\|restart\|alter user\|SYSDBA.password\)' <<<"$out"
check "another server with its own password and bind address: nothing of it changes, no restart" $?
grep -q 'SENHA_BANCO=' <<<"$out" && grep -q 'USUARIO_BANCO=' <<<"$out" && grep -q 'TABLARO_TEST_PASSWORD=' <<<"$out"
check "another server: the set-up says how to connect (Config.dat and scripts/test)" $?

out=$(dry_run 0 localhost yes yes)
! grep -q 'would run as root: \(sed\|tee\|systemctl\|/etc/init.d\)' <<<"$out"
check "another server that takes the program's password: nothing changes" $?

out=$(dry_run 1 0.0.0.0 yes yes)
grep -q 'would run as root: sed -i .*firebird.conf' <<<"$out" && grep -q 'would run as root: .*restart' <<<"$out"
check "a server installed in this run is made to listen on localhost only" $?

out=$(dry_run 1 localhost yes yes)
! grep -q 'firebird.conf\|restart' <<<"$out"
check "a new server already on localhost is not touched" $?

out=$(dry_run 0 localhost yes no)
grep -q "would run as root: usermod -a -G tablaro firebird" <<<"$out" && ! grep -q 'would run as root: .*restart' <<<"$out"
check "the server's user joins the program's group without a restart of a server not installed now" $?
grep -q 'would run as root: chmod 2770 .*/BD' <<<"$out" && grep -q 'would run as root: chown firebird:tablaro .*/Backup' <<<"$out"
check "BD/ and Backup/ belong to the program's group, setgid, closed to others" $?
! grep -qw 'usermod -a -G firebird' "$SETUP"
check "nobody is added to the server's own group" $?

installed=$( (
    export TABLARO_SETUP_DRY_RUN=1
    source "$SETUP"
    package_installed() { [ "$1" != firebird3.0-server ]; }
    install_packages >/dev/null
    echo "$SERVER_INSTALLED_NOW"
) | tail -1)
kept=$( (
    export TABLARO_SETUP_DRY_RUN=1
    source "$SETUP"
    package_installed() { return 0; }
    install_packages >/dev/null
    echo "$SERVER_INSTALLED_NOW"
) | tail -1)
[ "$installed" = 1 ] && [ "$kept" = 0 ]
check "only a server package installed in this run counts as the set-up's own" $?

! grep -nE '(isql-fb|gsec|gfix|gbak)[^|#]*-(pass|password)\b' "$SETUP"
check "no password on a command line of the set-up" $?

[ "$failures" -eq 0 ]
