#!/bin/sh
# Installs and starts the local Firebird 3 server that TABLARO needs.
# TABLARO runs it when the server's guardian process is not running.
set -e
if [ "$(id -u)" -eq 0 ]; then
    como_root=""
elif command -v pkexec >/dev/null 2>&1; then
    como_root="pkexec"
else
    como_root="sudo"
fi
$como_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    firebird3.0-server firebird3.0-utils
if [ -d /run/systemd/system ]; then
    $como_root systemctl start firebird3.0
else
    $como_root /etc/init.d/firebird3.0 start
fi
