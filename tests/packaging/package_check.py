#!/usr/bin/env python3
"""The Debian package, built as a user builds it (`cpack` in the build
folder, into a temporary folder) and checked:

- lintian reports no error and no warning (its informational tags are
  printed, not counted);
- the package holds the unit, the sysusers and modules-load files, the
  example configuration (a conffile), the copyright, the man pages and any
  Prometheus files of packaging/prometheus byte for byte as the sources
  have them, and the changelog, whose newest entry is the package's
  version;
- systemd-sysusers, given the package's sysusers file, creates the system
  user and group tavimo without a login shell (where systemd-sysusers is
  installed; otherwise that step is said to be skipped).

Exit 77 (skipped) where lintian or dpkg-deb is not installed.

Usage: package_check.py --build BUILD_DIR --source SOURCE_DIR
"""
import argparse
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
problems = []


def problem(text):
    problems.append(text)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=900, **kw)


def read(path, opener=open):
    with opener(path, "rb") as f:
        return f.read()


def same(packaged, source, root):
    path = os.path.join(root, packaged)
    if not os.path.isfile(path):
        problem(f"the package has no /{packaged}")
    elif read(path, gzip.open if packaged.endswith(".gz") else open) != read(source):
        problem(f"/{packaged} is not {source}")


def check_lintian(deb):
    r = run(["lintian", "--display-info", deb])
    tags = r.stdout.splitlines()
    bad = [t for t in tags if t.startswith(("E:", "W:"))]
    for t in tags:
        print(t)
    if bad or r.returncode != 0:
        problem(f"lintian exited {r.returncode} with {len(bad)} error(s) and warning(s)")


def check_contents(deb, source, root, control):
    packaging = os.path.join(source, "packaging")
    same("usr/lib/systemd/system/tavimo-line@.service", os.path.join(packaging, "tavimo-line@.service"), root)
    same("usr/lib/sysusers.d/tavimo.conf", os.path.join(packaging, "sysusers.d", "tavimo.conf"), root)
    same("usr/lib/modules-load.d/tavimo.conf", os.path.join(packaging, "modules-load.d", "tavimo.conf"), root)
    same("etc/tavimo/line1.conf.example", os.path.join(packaging, "line1.conf.example"), root)
    same("usr/share/doc/tavimo/copyright", os.path.join(packaging, "debian", "copyright"), root)
    same("usr/share/doc/tavimo/changelog.gz", os.path.join(packaging, "debian", "changelog"), root)
    pages = ["tavimo-cli.1", "tavimo-sim.1"]
    if os.path.exists(os.path.join(root, "usr/bin/Tavimo")):
        pages.append("Tavimo.1")
    for page in pages:
        same(f"usr/share/man/man1/{page}.gz", os.path.join(source, "docs", "man", page), root)

    listed = os.path.join(control, "conffiles")
    conffiles = read(listed).decode().split() if os.path.exists(listed) else []
    if conffiles != ["/etc/tavimo/line1.conf.example"]:
        problem(f"conffiles: {conffiles}")

    # Prometheus material: exactly the folder's *.yml files, where it exists.
    wanted = sorted(os.path.basename(p) for p in glob.glob(os.path.join(packaging, "prometheus", "*.yml")))
    installed = os.path.join(root, "usr/share/tavimo/prometheus")
    got = sorted(os.listdir(installed)) if os.path.isdir(installed) else []
    if got != wanted:
        problem(f"/usr/share/tavimo/prometheus holds {got}, packaging/prometheus {wanted}")
    for name in wanted:
        same(f"usr/share/tavimo/prometheus/{name}", os.path.join(packaging, "prometheus", name), root)

    version = run(["dpkg-deb", "--field", deb, "Version"]).stdout.strip()
    changelog = read(os.path.join(packaging, "debian", "changelog")).decode()
    top = re.match(r"tavimo \(([^)]+)\)", changelog)
    if not top or top.group(1) != version:
        problem(f"the changelog's newest entry is {top.group(1) if top else 'missing'}, the package {version}")


def check_sysusers(root):
    if not shutil.which("systemd-sysusers"):
        print("skipped: systemd-sysusers is not installed, the user not created")
        return
    r = run(["systemd-sysusers", f"--root={root}", "tavimo.conf"])
    if r.returncode != 0:
        problem(f"systemd-sysusers exited {r.returncode}: {r.stderr}")
        return
    passwd = read(os.path.join(root, "etc/passwd")).decode()
    group = read(os.path.join(root, "etc/group")).decode()
    user = re.search(r"^tavimo:x:(\d+):(\d+):[^:]*:([^:]*):(.*)$", passwd, re.M)
    if not user or not re.search(rf"^tavimo:x:{user.group(2)}:", group, re.M):
        problem(f"systemd-sysusers made no user and group tavimo:\n{passwd}{group}")
    elif int(user.group(1)) >= 1000 or user.group(4) not in ("/usr/sbin/nologin", "/sbin/nologin"):
        problem(f"tavimo is not a system user without a login: {user.group(0)}")


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--build", required=True)
    a.add_argument("--source", required=True)
    args = a.parse_args()
    for tool in ("lintian", "dpkg-deb"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed")
            return SKIPPED

    with tempfile.TemporaryDirectory() as tmp:
        began = time.monotonic()
        r = run(["cpack", "-G", "DEB", "-B", tmp], cwd=args.build)
        print(f"cpack took {time.monotonic() - began:.1f} s")
        debs = glob.glob(os.path.join(tmp, "*.deb"))
        if r.returncode != 0 or len(debs) != 1:
            print(f"cpack exited {r.returncode}, made {debs}:\n{r.stdout}{r.stderr}")
            return 1
        deb = debs[0]
        root, control = os.path.join(tmp, "root"), os.path.join(tmp, "control")
        for step in (["dpkg-deb", "-x", deb, root], ["dpkg-deb", "-e", deb, control]):
            r = run(step)
            if r.returncode != 0:
                print(f"{' '.join(step)} exited {r.returncode}: {r.stderr}")
                return 1
        check_lintian(deb)
        check_contents(deb, args.source, root, control)
        check_sysusers(root)

    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} problem(s)")
        return 1
    print("the package builds, lintian finds nothing to warn of, and it holds what the sources say")
    return 0


if __name__ == "__main__":
    sys.exit(main())
