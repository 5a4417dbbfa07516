"""What a running program uses of the system: the files that its processes
(the program and the engine's helper processes, all in one session) have
mapped or open, and the Debian packages that hold them.

Standard library and dpkg only: it also runs inside the fresh Debian root of
clean_root_check.
"""

import os
import subprocess

# Not files of any package: the kernel's, the session's own, and scratch.
SKIPPED_PREFIXES = ("/dev/", "/proc/", "/sys/", "/memfd:", "/run/", "/tmp/", "/var/tmp/", "/var/cache/fontconfig/",
                    "/SYSV")


def session_processes(session_id):
    """The ids of the processes in session `session_id` (a program started with
    start_new_session and every process it started)."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The fields after the command's name, which is in brackets and may hold blanks.
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[3]) == session_id:
            pids.append(int(entry))
    return pids


def executable(pid):
    try:
        return os.readlink("/proc/%d/exe" % pid)
    except OSError:
        return None


def used_files(pids, skip=()):
    """Every file that the processes have mapped or open, but those under the
    prefixes in SKIPPED_PREFIXES and `skip`."""
    paths = set()
    for pid in pids:
        try:
            with open("/proc/%d/maps" % pid) as f:
                for line in f:
                    parts = line.split(None, 5)
                    if len(parts) == 6 and parts[5].startswith("/"):
                        paths.add(parts[5].rstrip("\n"))
            for fd in os.listdir("/proc/%d/fd" % pid):
                try:
                    target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
                except OSError:
                    continue
                if target.startswith("/"):
                    paths.add(target)
            exe = executable(pid)
            if exe:
                paths.add(exe)
        except OSError:
            continue  # the process has ended
    prefixes = SKIPPED_PREFIXES + tuple(skip)
    return {p for p in paths if not p.endswith(" (deleted)") and not p.startswith(prefixes)}


def _dpkg_names(path):
    """The names dpkg may know a file by: as it is, and, where /lib, /bin and
    /sbin are links into /usr, without its /usr."""
    names = [path]
    for folder in ("/usr/lib", "/usr/lib64", "/usr/bin", "/usr/sbin"):
        if path.startswith(folder + "/"):
            names.append(path[len("/usr"):])
    return names


def owners(paths):
    """{path: package} for each path that some installed package holds; the
    others are left out."""
    names = {name: path for path in paths for name in _dpkg_names(path)}
    if not names:
        return {}
    # One line "package[:arch][, package...]: name" for each name dpkg knows;
    # names it does not know go to standard error.
    result = subprocess.run(["dpkg-query", "-S", *sorted(names)], capture_output=True, text=True)
    found = {}
    for line in result.stdout.splitlines():
        if line.startswith("diversion by") or ": " not in line:
            continue
        packages, name = line.rsplit(": ", 1)
        if name in names:
            found.setdefault(names[name], packages.split(",")[0].strip().split(":")[0])
    return found


def essential_packages():
    """The installed packages marked Essential, which every Debian system has
    and no package needs to name."""
    result = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Essential}\\n"], capture_output=True, text=True,
                            check=True)
    return {line.split()[0] for line in result.stdout.splitlines() if line.endswith(" yes")}
