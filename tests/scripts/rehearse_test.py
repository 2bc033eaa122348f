#!/usr/bin/env python3
"""The rehearsals share one run tree: after scripts/run.sh has left a show of its own in the
build's run tree, the firmware loader's and the fader test's rehearsals leave the console
rehearsal's demonstration show alone, and the console's next rehearsal opens it again.

Runs the scripts themselves in a clone of the scripts folder whose build steps do nothing
(the build is done), over a copy of the build's run tree. Each program is ended by SIGTERM
once it has drawn its first screen (the display control socket answers "sync").

    rehearse_test.py --source SOURCE --build BUILD
"""
import argparse
import hashlib
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

READ_ONLY = (".so", ".ttf", ".otf")


def copy_run_tree(src, dst):
    """Programs, libraries and fonts linked, everything else copied (written by the runs)."""
    for folder, dirs, files in os.walk(src):
        rel = os.path.relpath(folder, src)
        if rel == os.path.join("DESKORA", "FILES12J"):
            dirs[:] = []
            continue
        os.makedirs(os.path.join(dst, rel), exist_ok=True)
        for name in files:
            a, b = os.path.join(folder, name), os.path.join(dst, rel, name)
            if os.access(a, os.X_OK) or name.endswith(READ_ONLY):
                try:
                    os.link(a, b)
                    continue
                except OSError:
                    pass
            shutil.copy2(a, b)


def snapshot(folder):
    out = {}
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return out


def last_show(data):
    with open(os.path.join(data, "LAST.CFG"), "rb") as f:
        words = f.read().split()
    return words[0].decode("latin-1") if words else ""


class Clone:
    def __init__(self, source, build, work):
        self.root = work
        shutil.copytree(os.path.join(source, "scripts"), os.path.join(work, "scripts"))
        # The build is done: the scripts' dependency and build steps do nothing here.
        for name in ("deps.sh", "build.sh"):
            with open(os.path.join(work, "scripts", name), "w") as f:
                f.write("#!/usr/bin/env bash\n")
        os.makedirs(os.path.join(work, "build"))
        copy_run_tree(os.path.join(build, "dist"), os.path.join(work, "build", "dist"))
        # The simulator's programs, the show writer and the firmware samples' writer: the build's.
        os.symlink(os.path.join(build, "sim"), os.path.join(work, "build", "sim"))
        os.symlink(os.path.join(build, "tests"), os.path.join(work, "build", "tests"))
        os.makedirs(os.path.join(work, "run"), mode=0o700)
        self.runs = 0

    def run(self, *script):
        """Runs a script until its program has drawn its first screen, then stops it."""
        self.runs += 1
        control = os.path.join(self.root, "control%d.sock" % self.runs)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("DESKORA_", "XDG_")) and k != "DISPLAY"}
        env.update(DESKORA_PRESENTER="headless", DESKORA_CONTROL=control,
                   XDG_CONFIG_HOME=os.path.join(self.root, "home-config"),
                   XDG_RUNTIME_DIR=os.path.join(self.root, "run"))
        log = open(os.path.join(self.root, "run%d.log" % self.runs), "wb")
        p = subprocess.Popen(["bash"] + list(script), cwd=self.root, env=env, stdout=log, stderr=log,
                             start_new_session=True)
        try:
            answer = self.first_screen(control, p)
            if answer != "ok":
                raise AssertionError("%s: no first screen (%s); see %s" % (" ".join(script), answer, log.name))
        finally:
            os.killpg(p.pid, signal.SIGTERM)
            try:
                p.wait(timeout=60)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
            log.close()

    @staticmethod
    def first_screen(control, p):
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            if p.poll() is not None:
                return "ended with %d" % p.returncode
            if os.path.exists(control):
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                try:
                    s.settimeout(max(1.0, deadline - time.monotonic()))
                    s.connect(control)
                    s.sendall(b"sync\n")
                    answer = b""
                    while not answer.endswith(b"\n"):
                        part = s.recv(100)
                        if not part:
                            break
                        answer += part
                    return answer.decode().strip()
                except OSError:
                    pass
                finally:
                    s.close()
            time.sleep(0.05)
        return "timed out"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="rehearse_test_")
    failures = []

    def check(ok, what):
        print(("ok: " if ok else "FAILED: ") + what, flush=True)
        if not ok:
            failures.append(what)

    try:
        c = Clone(os.path.abspath(args.source), os.path.abspath(args.build), work)
        run_tree_data = os.path.join(work, "build", "dist", "DESKORA", "FILES12J")
        data = os.path.join(work, "build", "rehearsal", "DESKORA", "FILES12J")

        c.run("scripts/run.sh")
        check(os.path.isfile(os.path.join(run_tree_data, "LAST.CFG")), "run.sh leaves a show in the run tree")
        c.run("scripts/rehearse.sh")
        check(last_show(data) == "REHEARSE", "the rehearsal opens its demonstration show")
        shown = snapshot(data)
        for mode in ("firmware", "faders"):
            c.run("scripts/rehearse.sh", mode)
            check(snapshot(data) == shown, "the %s rehearsal leaves the console rehearsal's data alone" % mode)
        c.run("scripts/rehearse.sh")
        check(last_show(data) == "REHEARSE", "the rehearsal opens its demonstration show again")
    finally:
        if failures:
            print("the runs' logs and trees stay in " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
