# Sourced first by the benchmarks that start desktop programs: a desktop session always has a
# display and a session bus, so the script is run again under Xvfb and a private bus when it
# lacks them. Usage: source bench/desktop-session.sh "$0" "$@"
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$@"
fi
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  exec dbus-run-session -- bash "$@"
fi
