#!/usr/bin/env python3
"""Start-up figures of desktop programs, side by side, under a private Xvfb display.

    measure.py [--runs N] [--idle-seconds S] NAME=BINARY [NAME=BINARY ...]

For each run of each program, from the moment the process is started:
  ready      the time until its window is mapped and the whole process tree has gone
             quiet (at most QUIET_TICKS of CPU in QUIET_SECONDS, and no thread waiting
             for the CPU or the disk in more than QUIET_TICKS samples), i.e. every pane
             has finished loading and nothing is left to paint;
  peak RSS   the largest sum of the resident sets of the process tree (QtWebEngine's
             helper processes included), sampled every SAMPLE_SECONDS until the end of
             the idle period;
  PSS        the proportional set size of the tree when ready, which counts each shared
             page once;
  idle CPU   the CPU time the tree uses over the idle seconds that follow, counted per
             thread in nanoseconds;
  main CPU   the CPU time of the program's main thread until ready: what the program
             itself does before it answers, which other work on the machine disturbs far
             less than it disturbs the time until ready.
Runs of the programs alternate, in turn in either order, so a slow phase of the machine
hits them alike. Every run starts with a fresh, empty home folder (a first start, caches
cold); with --warm each program keeps one home across its runs, after a first run that
is not counted.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SAMPLE_SECONDS = 0.02
QUIET_SECONDS = 0.5
QUIET_TICKS = 2          # 20 ms of CPU in half a second: timers and noise, not work
START_TIMEOUT_SECONDS = 60
PAGE_BYTES = os.sysconf("SC_PAGE_SIZE")


def read_stat(pid):
    """(parent pid, CPU ticks, RSS bytes) of one process, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            text = stat.read()
    except OSError:
        return None
    # The command name may hold spaces and parentheses; the fields follow the last ')'.
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[1]), int(fields[11]) + int(fields[12]), int(fields[21]) * PAGE_BYTES


def process_tree(root):
    """The stat of every live process in the tree under root, by pid."""
    stats = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = read_stat(int(entry))
            if stat:
                stats[int(entry)] = stat
    tree, frontier = {}, [root]
    children = {}
    for pid, (parent, _, _) in stats.items():
        children.setdefault(parent, []).append(pid)
    while frontier:
        pid = frontier.pop()
        if pid in stats:
            tree[pid] = stats[pid]
            frontier.extend(children.get(pid, []))
    return tree


def thread_files(pids, name):
    """(thread id, text of /proc/PID/task/TID/NAME) for every thread of these processes
    that can still be read."""
    for pid in pids:
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/{name}") as file:
                    yield tid, file.read()
            except OSError:
                continue


def waiting_threads(pids):
    """How many threads of these processes are running, runnable or in a disk wait: a
    tree stalled on a busy machine is not a quiet one."""
    return sum(1 for _, text in thread_files(pids, "stat") if text[text.rindex(")") + 2] in "RD")


def thread_cpu_ns(pid, tid):
    try:
        with open(f"/proc/{pid}/task/{tid}/schedstat") as file:
            return int(file.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 0


def pss_bytes(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1]) * 1024
                        break
        except OSError:
            pass
    return total


def window_mapped(pid, env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return found.returncode == 0 and found.stdout.strip() != b""


class Tracker:
    """CPU and memory of a process tree over time. A process that ends keeps the CPU
    it was last seen with, so the total never goes down."""

    def __init__(self, root):
        self.root = root
        self.cpu_by_pid = {}
        self.peak_rss = 0
        self.history = []   # (seconds since start, total CPU ticks, threads waiting)
        self.pids = []
        self.thread_ns = {}

    def sample(self, now):
        tree = process_tree(self.root)
        self.pids = list(tree)
        for pid, (_, ticks, _) in tree.items():
            self.cpu_by_pid[pid] = max(ticks, self.cpu_by_pid.get(pid, 0))
        self.peak_rss = max(self.peak_rss, sum(rss for _, _, rss in tree.values()))
        self.history.append((now, self.cpu_ticks(), waiting_threads(self.pids)))

    def thread_cpu_seconds(self):
        """CPU time of every thread of the tree so far; a thread that ended keeps what it
        was last seen with."""
        for tid, text in thread_files(self.pids, "schedstat"):
            try:
                nanoseconds = int(text.split()[0])
            except (ValueError, IndexError):
                continue
            self.thread_ns[tid] = max(nanoseconds, self.thread_ns.get(tid, 0))
        return sum(self.thread_ns.values()) / 1e9

    def cpu_ticks(self):
        return sum(self.cpu_by_pid.values())

    def quiet_since(self):
        """The earliest time after which the tree used at most QUIET_TICKS, and had
        waiting threads in at most QUIET_TICKS samples."""
        latest = self.history[-1][1]
        waiting_samples = 0
        since = self.history[-1][0]
        for when, ticks, waiting in reversed(self.history):
            waiting_samples += 1 if waiting else 0
            if latest - ticks > QUIET_TICKS or waiting_samples > QUIET_TICKS:
                break
            since = when
        return since


def start_display():
    read_end, write_end = os.pipe()
    # -noreset: the server would reset whenever one run's program has quit, and refuse
    # the next run's program if it connected during the reset.
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        sys.exit("measure.py: Xvfb did not start")
    return server, f":{number}"


def stop_tree(process):
    pids = list(process_tree(process.pid)) or [process.pid]
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass
    for pid in pids + list(process_tree(process.pid)):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    process.wait()


def measure_once(binary, display, idle_seconds, log_folder, screenshots, name, run, home=None):
    fresh = home is None
    if fresh:
        home = tempfile.mkdtemp(prefix="startup-home-")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, 0o700, exist_ok=True)
    env = {key: value for key, value in os.environ.items() if not key.startswith(("QT_", "XDG_"))}
    env.update(DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=runtime,
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    log_path = os.path.join(log_folder, f"{name}-{run}.log")
    with open(log_path, "w") as log:
        started = time.monotonic()
        process = subprocess.Popen([binary], cwd=home, env=env, stdout=log, stderr=log)
    tracker = Tracker(process.pid)
    mapped_at = None
    result = None
    next_sample = 0.0
    try:
        while True:
            next_sample += SAMPLE_SECONDS
            time.sleep(max(0.0, next_sample - (time.monotonic() - started)))
            now = time.monotonic() - started
            if process.poll() is not None:
                raise RuntimeError(f"{name} ended with status {process.returncode}; see {log_path}")
            tracker.sample(now)
            # The check takes a few milliseconds: the moment it answers is the bound.
            if mapped_at is None and window_mapped(process.pid, env):
                mapped_at = time.monotonic() - started
            if mapped_at is not None:
                ready = max(mapped_at, tracker.quiet_since())
                if now - ready >= QUIET_SECONDS:
                    break
            if now > START_TIMEOUT_SECONDS:
                state = "never went quiet" if mapped_at else "never showed a window"
                raise RuntimeError(f"{name} {state} in {START_TIMEOUT_SECONDS} s; see {log_path}")
        pss = pss_bytes(tracker.pids)
        main_cpu = thread_cpu_ns(process.pid, process.pid) / 1e9
        if screenshots:
            # What "ready" looked like, to check the signal against the screen.
            subprocess.run(["import", "-display", display, "-window", "root",
                            os.path.join(screenshots, f"{name}-{run}.png")], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        idle_start_cpu = tracker.thread_cpu_seconds()
        idle_end = now + idle_seconds
        while time.monotonic() - started < idle_end:
            time.sleep(min(SAMPLE_SECONDS * 5, max(0.0, idle_end - (time.monotonic() - started))))
            tracker.sample(time.monotonic() - started)
            tracker.thread_cpu_seconds()
        result = {
            "mapped": mapped_at,
            "ready": ready,
            "peak_rss": tracker.peak_rss,
            "pss": pss,
            "idle_cpu": tracker.thread_cpu_seconds() - idle_start_cpu,
            "main_cpu": main_cpu,
            "processes": len(tracker.pids),
        }
    finally:
        stop_tree(process)
        if fresh:
            shutil.rmtree(home, ignore_errors=True)
    return result


def mib(value):
    return value / (1024 * 1024)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    # Start-up times on a shared machine spread by a tenth either way: an odd number of
    # runs that is large enough for a steady median.
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--warm", action="store_true",
                        help="keep each program's home across runs, after one uncounted run")
    parser.add_argument("--logs", default=None, help="folder for the programs' output")
    parser.add_argument("--screenshots", default=None,
                        help="folder for a screenshot of each program when ready")
    parser.add_argument("programs", nargs="+", metavar="NAME=BINARY")
    arguments = parser.parse_args()

    programs = []
    for item in arguments.programs:
        name, _, binary = item.partition("=")
        binary = os.path.abspath(binary)
        if not os.access(binary, os.X_OK):
            sys.exit(f"measure.py: {binary} is not an executable")
        programs.append((name, binary))
    logs = arguments.logs or tempfile.mkdtemp(prefix="startup-logs-")
    os.makedirs(logs, exist_ok=True)
    if arguments.screenshots:
        os.makedirs(arguments.screenshots, exist_ok=True)

    server, display = start_display()
    results = {name: [] for name, _ in programs}
    homes = {name: tempfile.mkdtemp(prefix="startup-home-") for name, _ in programs} if arguments.warm else {}
    try:
        for name, binary in programs:
            if arguments.warm:
                measure_once(binary, display, 0, logs, None, name, "warm-up", homes[name])
        for run in range(arguments.runs):
            # Every other run in the opposite order, so neither program always follows
            # the other.
            for name, binary in (programs if run % 2 == 0 else programs[::-1]):
                figures = measure_once(binary, display, arguments.idle_seconds, logs,
                                       arguments.screenshots, name, run, homes.get(name))
                results[name].append(figures)
                print(f"run {run + 1} {name:>9}: ready {figures['ready'] * 1000:6.0f} ms "
                      f"(window {figures['mapped'] * 1000:5.0f} ms), peak RSS "
                      f"{mib(figures['peak_rss']):6.1f} MiB, PSS {mib(figures['pss']):6.1f} MiB, "
                      f"idle CPU {figures['idle_cpu'] * 1000:6.1f} ms, "
                      f"main CPU {figures['main_cpu'] * 1000:5.0f} ms, "
                      f"{figures['processes']} processes", flush=True)
    finally:
        server.terminate()
        server.wait()
        for home in homes.values():
            shutil.rmtree(home, ignore_errors=True)

    def median(name, key):
        return statistics.median(figures[key] for figures in results[name])

    start = "warm starts" if arguments.warm else "first starts"
    print(f"\nmedians over {arguments.runs} {start}; idle CPU over the {arguments.idle_seconds:g} s after ready")
    print(f"{'program':>16} {'ready ms':>9} {'peak RSS MiB':>13} {'PSS MiB':>8} {'idle CPU ms':>12} "
          f"{'main CPU ms':>12}")
    for name, _ in programs:
        print(f"{name:>16} {median(name, 'ready') * 1000:9.0f} {mib(median(name, 'peak_rss')):13.1f} "
              f"{mib(median(name, 'pss')):8.1f} {median(name, 'idle_cpu') * 1000:12.1f} "
              f"{median(name, 'main_cpu') * 1000:12.0f}")
    if len(programs) >= 2:
        (first, _), (base, _) = programs[0], programs[-1]

        def ratio(key):
            below = median(base, key)
            return f"{median(first, key) / below:.2f}x" if below else "n/a"

        print(f"{first + '/' + base:>16} {ratio('ready'):>9} {ratio('peak_rss'):>13} "
              f"{ratio('pss'):>8} {ratio('idle_cpu'):>12} {ratio('main_cpu'):>12}")
        # The two runs of one round met the same state of the machine: their ratio, round by
        # round, shows how far the figures can be trusted.
        print("round by round, median (lowest-highest):")
        for key in ("ready", "main_cpu"):
            ratios = sorted(a[key] / b[key] for a, b in zip(results[first], results[base]) if b[key])
            if ratios:
                print(f"{key:>16} {statistics.median(ratios):.2f}x ({ratios[0]:.2f}-{ratios[-1]:.2f}), "
                      f"quartiles {ratios[len(ratios) // 4]:.2f}-{ratios[(3 * len(ratios)) // 4]:.2f}")
    print(f"program output: {logs}")


if __name__ == "__main__":
    main()
