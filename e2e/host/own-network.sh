#!/bin/sh
# Runs the command with a loopback network of its own, so the local service can take the port the program was
# built for even while another one (a developer's run.sh) holds it outside. Where network namespaces are not
# allowed, or `ip` is missing, the command runs as it is.
if command -v ip >/dev/null 2>&1 && unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
