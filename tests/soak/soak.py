#!/usr/bin/env python3
"""A seeded pseudo-random user for the real application.

Starts the application on the X server of $DISPLAY (a window manager running), then acts as a
hurried user would, by real key presses and clicks sent through xdotool: sections by shortcut,
sheets opened, filled, submitted and cancelled, searches typed at full speed, rows and menus
clicked, popovers opened and closed, the window resized, Quick Capture summoned. At the end it
quits the application and checks that

  * the application was alive after every step and ended when asked to,
  * it printed no QML warning and no sanitizer report,
  * the store passes PRAGMA integrity_check,
  * no collection, idea, watched or owned domain is stored twice.

The run is fixed by its seed: SOAK_SEED and SOAK_STEPS (default SOAK_DEFAULT_STEPS, else 150)
replay it. A failure prints the seed and the steps.
"""

import argparse
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

# Lines of the application's output that fail the run.
# The guard's reports of refused connections are expected: the user is offline.
QML_WARNING = re.compile(r"(\.qml:\d+|^QML |TypeError|ReferenceError|Binding loop|Cannot assign|"
                         r"Unable to assign|is not a type|non-existent property)")
SANITIZER = re.compile(r"(ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                       r"SUMMARY: UndefinedBehaviorSanitizer|==\d+==ERROR)")

WORDS = ["acme", "lumen", "orbit", "nova", "pixel", "harbor", "quill", "ember", "atlas", "zen",
         "idea12", "watched4", "owned7", "collection", "bücher", "xn--bcher-kva", "a", "zz", "42",
         "example.com", "  spaced  ", "!!!", "verylongnamethatgoesonandonandonforeverandever"]


def xdo(*args, check=False):
    return subprocess.run(["xdotool", *map(str, args)], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True, check=check, timeout=30).stdout


class Soak:
    def __init__(self, options):
        self.options = options
        seed = os.environ.get("SOAK_SEED") or os.environ.get("SOAK_DEFAULT_SEED")
        self.seed = int(seed) if seed else random.SystemRandom().randrange(1, 10**6)
        self.steps = int(os.environ.get("SOAK_STEPS", os.environ.get("SOAK_DEFAULT_STEPS", "150")))
        self.rng = random.Random(self.seed)
        self.log_path = os.path.join(options.home, "app.log")
        self.done = []
        self.process = None
        self.counter = 0

    # -- the application ------------------------------------------------------------------

    def start(self):
        home = self.options.home
        env = dict(os.environ)
        env.update({
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            # No session bus: notifications and the desktop's appearance fall back quietly.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(home, "no-bus"),
            "QT_QPA_PLATFORM": "xcb",
            # No network: every connection and name lookup beyond loopback is refused, as on a
            # machine without one, and the application carries on.
            "LD_PRELOAD": self.options.guard,
            "QUILLOMERE_NETGUARD_NO_EXIT": "1",
            # The steps of start and quit into the output, so that a quit that hangs shows where.
            "QUILLOMERE_LAUNCH_REPORT": "1",
        })
        env.pop("SESSION_MANAGER", None)
        self.env = env
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([self.options.app], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)

    def summon(self):
        """Launches the application again, as a user does when every window is gone: the second
        launch brings the running one's main window to the front and ends."""
        subprocess.run([self.options.app], env=self.env, stdout=self.log, stderr=subprocess.STDOUT,
                       timeout=60)
        self.wait_for_window(20)

    def alive(self):
        return self.process.poll() is None

    def windows(self):
        """The application's visible top-level windows, largest first."""
        out = xdo("search", "--onlyvisible", "--pid", self.process.pid)
        found = []
        for wid in out.split():
            geometry = self.geometry(wid)
            if geometry and geometry[2] > 60 and geometry[3] > 60:
                found.append((geometry[2] * geometry[3], wid, geometry))
        found.sort(reverse=True)
        return [(wid, geometry) for _, wid, geometry in found]

    @staticmethod
    def geometry(wid):
        out = xdo("getwindowgeometry", "--shell", wid)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        try:
            return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))
        except (KeyError, ValueError):
            return None

    def wait_for_window(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self.alive():
                return False
            if self.windows():
                return True
            time.sleep(0.2)
        return False

    def target(self):
        """The window the user's hands are on: the active one if it is ours, else our largest."""
        ours = self.windows()
        if not ours:
            self.summon()
            ours = self.windows()
            if not ours:
                return None
        active = xdo("getactivewindow").strip()
        for wid, geometry in ours:
            if wid == active:
                return wid, geometry
        wid, geometry = ours[0]
        xdo("windowactivate", wid)
        return wid, geometry

    # -- what a user does -----------------------------------------------------------------

    def word(self):
        if self.rng.random() < 0.3:
            self.counter += 1
            # Names of their own, so that a name stored twice can only be a double submit.
            return "soak%d-%d" % (self.seed, self.counter)
        return self.rng.choice(WORDS)

    def type_text(self, text):
        delay = self.rng.choice([0, 1, 5, 20])
        xdo("type", "--delay", delay, "--", text)

    def click(self, button=1, repeat=1):
        target = self.target()
        if not target:
            return "no window"
        _, (x, y, w, h) = target
        # Near the edges as often as in the middle: that is where popovers misbehave.
        if self.rng.random() < 0.3:
            px = self.rng.choice([self.rng.randint(2, 60), self.rng.randint(max(2, w - 60), w - 2)])
            py = self.rng.choice([self.rng.randint(2, 60), self.rng.randint(max(2, h - 60), h - 2)])
        else:
            px, py = self.rng.randint(2, w - 2), self.rng.randint(2, h - 2)
        xdo("mousemove", x + px, y + py)
        xdo("click", "--repeat", repeat, button)
        return "click %d x%d at %d,%d of %dx%d" % (button, repeat, px, py, w, h)

    def act(self):
        rng = self.rng
        choice = rng.choices(
            ["section", "new idea", "type", "click", "right click", "double click", "escape", "return",
             "tab", "arrows", "find", "resize", "quick capture", "menu", "backspace", "check all",
             "settings", "scroll"],
            weights=[10, 8, 10, 20, 4, 3, 8, 5, 6, 6, 5, 3, 4, 4, 3, 1, 1, 5])[0]
        if choice == "section":
            key = "ctrl+%d" % rng.randint(1, 6)
            xdo("key", key)
            return key
        if choice == "new idea":
            xdo("key", "ctrl+n")
            time.sleep(rng.uniform(0.05, 0.4))
            text = self.word()
            self.type_text(text)
            ending = rng.choice(["Return", "Return", "Escape", "KP_Enter", "Tab"])
            xdo("key", ending)
            if ending == "Return" and rng.random() < 0.3:
                xdo("key", "Return")  # an impatient second press
            return "ctrl+n, type %r, %s" % (text, ending)
        if choice == "type":
            text = self.word()
            self.type_text(text)
            return "type %r" % text
        if choice == "click":
            return self.click()
        if choice == "right click":
            return self.click(button=3)
        if choice == "double click":
            return self.click(repeat=2)
        if choice in ("escape", "return", "backspace"):
            key = {"escape": "Escape", "return": "Return", "backspace": "BackSpace"}[choice]
            count = rng.randint(1, 3)
            xdo("key", "--repeat", count, key)
            return "%s x%d" % (key, count)
        if choice == "tab":
            key = rng.choice(["Tab", "shift+Tab"])
            count = rng.randint(1, 6)
            xdo("key", "--repeat", count, key)
            return "%s x%d" % (key, count)
        if choice == "arrows":
            key = rng.choice(["Up", "Down", "Left", "Right", "Page_Down", "Page_Up", "Home", "End", "space"])
            count = rng.randint(1, 5)
            xdo("key", "--repeat", count, key)
            return "%s x%d" % (key, count)
        if choice == "find":
            xdo("key", "ctrl+f")
            text = self.word()
            self.type_text(text)
            return "ctrl+f, type %r" % text
        if choice == "resize":
            ours = self.windows()
            if not ours:
                return "resize: no window"
            w, h = rng.randint(700, 1580), rng.randint(480, 980)
            xdo("windowsize", ours[0][0], w, h)
            return "resize to %dx%d" % (w, h)
        if choice == "quick capture":
            xdo("key", "ctrl+alt+d")
            time.sleep(rng.uniform(0.1, 0.5))
            text = self.word()
            self.type_text(text)
            ending = rng.choice(["Return", "Escape", "ctrl+n"])
            xdo("key", ending)
            return "ctrl+alt+d, type %r, %s" % (text, ending)
        if choice == "menu":
            ours = self.windows()
            if not ours:
                return "menu: no window"
            wid, (x, y, _, _) = ours[0]
            xdo("windowactivate", wid)
            px = rng.randint(5, 260)
            xdo("mousemove", x + px, y + 10)
            xdo("click", 1)
            time.sleep(0.15)
            keys = rng.choice([["Escape"], ["Down", "Escape"], ["Down", "Down", "Escape"], ["Right", "Escape"]])
            for key in keys:
                xdo("key", key)
            return "menu at %d, %s" % (px, " ".join(keys))
        if choice == "check all":
            xdo("key", "ctrl+shift+r")
            return "ctrl+shift+r"
        if choice == "settings":
            xdo("key", "ctrl+comma")
            time.sleep(0.3)
            xdo("key", "Escape")
            return "ctrl+comma, Escape"
        if choice == "scroll":
            button = rng.choice([4, 5])
            count = rng.randint(1, 15)
            target = self.target()
            if target:
                _, (x, y, w, h) = target
                xdo("mousemove", x + rng.randint(2, w - 2), y + rng.randint(2, h - 2))
            xdo("click", "--repeat", count, "--delay", 10, button)
            return "wheel %s x%d" % ("up" if button == 4 else "down", count)
        return choice

    # -- the run --------------------------------------------------------------------------

    def fail(self, why):
        print("FAIL: %s" % why)
        print("replay with SOAK_SEED=%d SOAK_STEPS=%d" % (self.seed, self.steps))
        print("steps:")
        for number, step in enumerate(self.done, 1):
            print("  %3d  %s" % (number, step))
        self.log.flush()
        with open(self.log_path, errors="replace") as log:
            # The guard's reports of refused connections say nothing here, and crowd out the rest.
            lines = [line for line in log.read().splitlines() if not line.startswith("NETWORK GUARD:")]
        print("application output (last 240 lines, the network guard's left out):")
        for line in lines[-240:]:
            print("  | " + line)
        if self.process and self.alive():
            self.process.kill()
        return 1

    def run(self):
        print("soak: seed %d, %d steps" % (self.seed, self.steps))
        self.start()
        if not self.wait_for_window(120):
            return self.fail("no window appeared")
        time.sleep(1.0)
        for number in range(1, self.steps + 1):
            step = self.act()
            self.done.append(step)
            # Into the application's output too, so that a warning shows after the step that
            # brought it.
            self.log.write("soak step %d: %s\n" % (number, step))
            self.log.flush()
            time.sleep(self.rng.uniform(0.02, 0.35))
            if not self.alive():
                return self.fail("the application ended (exit code %s)" % self.process.returncode)
        # Let what the last steps started land before judging.
        time.sleep(1.5)
        if not self.alive():
            return self.fail("the application ended (exit code %s)" % self.process.returncode)
        return self.finish()

    def finish(self):
        ours = self.windows()
        if ours:
            xdo("windowactivate", "--sync", ours[0][0])
        xdo("key", "Escape")
        xdo("key", "ctrl+q")
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.where_it_stands()
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            return self.fail("Ctrl+Q did not end the application within 60 s")
        self.log.flush()
        with open(self.log_path, errors="replace") as log:
            output = log.read().splitlines()
        problems = [line for line in output if QML_WARNING.search(line) or SANITIZER.search(line)]
        if problems:
            return self.fail("the application printed warnings or sanitizer reports:\n  " +
                             "\n  ".join(problems[:40]))
        if self.process.returncode != 0:
            return self.fail("the application ended with exit code %d" % self.process.returncode)
        return self.check_store()

    def where_it_stands(self):
        """Where a process that does not end stands: every thread's stack when a debugger is at
        hand, else each thread's state and kernel wait channel."""
        pid = self.process.pid
        lines = []
        if shutil.which("gdb"):
            try:
                out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     errors="replace", timeout=180).stdout
                lines = [line for line in out.splitlines() if line.startswith(("Thread ", "#"))]
            except subprocess.TimeoutExpired:
                lines = ["(the debugger did not finish)"]
        if not lines:
            try:
                tasks = sorted(os.listdir("/proc/%d/task" % pid))
            except OSError:
                tasks = []
            for task in tasks:
                try:
                    with open("/proc/%d/task/%s/stat" % (pid, task)) as stat, \
                            open("/proc/%d/task/%s/wchan" % (pid, task)) as wchan:
                        fields = stat.read().rsplit(")", 1)
                        lines.append("%s %s) state %s wchan %s" % (task, fields[0].split(" (", 1)[-1],
                                                                 fields[1].split()[0], wchan.read()))
                except OSError:
                    continue
        self.log.write("where the application stands:\n")
        for line in lines[:400]:
            self.log.write(line + "\n")
        self.log.flush()

    def check_store(self):
        connection = sqlite3.connect(self.options.store)
        integrity = connection.execute("PRAGMA integrity_check").fetchall()
        if integrity != [("ok",)]:
            return self.fail("integrity_check: %r" % integrity[:10])
        duplicates = {
            "collections": "SELECT name, count(*) FROM project GROUP BY name HAVING count(*) > 1",
            "ideas": "SELECT name, count(*) FROM idea GROUP BY name HAVING count(*) > 1",
            "watched domains": "SELECT domain, count(*) FROM watched_domain GROUP BY domain HAVING count(*) > 1",
            "owned domains": "SELECT domain, count(*) FROM owned_domain GROUP BY domain HAVING count(*) > 1",
        }
        for what, query in duplicates.items():
            rows = connection.execute(query).fetchall()
            if rows:
                return self.fail("%s stored twice: %r" % (what, rows[:10]))
        counts = {table: connection.execute("SELECT count(*) FROM %s" % table).fetchone()[0]
                  for table in ("project", "idea", "watched_domain", "owned_domain")}
        print("soak: passed after %d steps; store holds %r" % (len(self.done), counts))
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--guard", required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--store", required=True)
    options = parser.parse_args()
    return Soak(options).run()


if __name__ == "__main__":
    sys.exit(main())
