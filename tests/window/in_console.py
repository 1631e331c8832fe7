#!/usr/bin/env python3
# in_console.py CTRL-C-FILE COMMAND...: runs COMMAND on a terminal of its
# own, as in a console window, passing on what it writes there; once
# CTRL-C-FILE appears, types Ctrl+C on that terminal. Ends with COMMAND's
# exit code.
import os, pty, select, sys

ctrl_c_file, command = sys.argv[1], sys.argv[2:]
pid, terminal = pty.fork()
if pid == 0:
    os.execvp(command[0], command)
typed = False
while True:
    if not typed and os.path.exists(ctrl_c_file):
        os.write(terminal, b"\x03")
        typed = True
    ready, _, _ = select.select([terminal], [], [], 0.05)
    if ready:
        try:
            sys.stdout.buffer.write(os.read(terminal, 4096))
            sys.stdout.flush()
        except OSError:  # the terminal's last writer has gone
            pass
    ended, status = os.waitpid(pid, os.WNOHANG)
    if ended:
        sys.exit(os.waitstatus_to_exitcode(status))
