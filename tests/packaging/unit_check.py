#!/usr/bin/env python3
"""The systemd unit tavimo-line@.service, checked by systemd-analyze.

verify: `systemd-analyze verify` passes without a word. It checks that
ExecStart's program exists and that the Documentation= man page opens, so
the unit is verified as a copy whose ExecStart names the built tavimo-cli
instead of /usr/bin/tavimo-cli (the only line changed), with MANPATH on
the man page the package installs; everything else (/bin/kill, the keys,
the sandbox settings, the targets) is checked as installed.

security: `systemd-analyze security --offline=true` rates the unit's
overall exposure below the limit (a unit without sandboxing rates 9.6),
and every setting it counts against the unit is one of ACCEPTED below,
so that losing any one hardening setting fails, not only losing many.

Exit 77 (skipped) where systemd-analyze is not installed.

Usage: unit_check.py verify UNIT --cli TAVIMO_CLI --man-page PAGE
       unit_check.py security UNIT [--below 3.0]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
INSTALLED_CLI = "/usr/bin/tavimo-cli"

# What the analysis counts against the unit and why the line needs it.
ACCEPTED = {
    "RootDirectory=/RootImage=": "the programs run from the host's /usr",
    "SupplementaryGroups=": "dialout, the group of the serial ports",
    "PrivateDevices=": "the line is a host serial device, USB adapters hot-plugged",
    "PrivateUsers=": "dialout would be unmapped in a private user namespace",
    "DeviceAllow=": "the serial majors ttyS, ttyUSB, ttyACM (and rtc, read, from ProtectClock=)",
    "RestrictAddressFamilies=~AF_UNIX": "the notifications to systemd",
    "RestrictAddressFamilies=~AF_(INET|INET6)": "MQTT, Modbus TCP, HTTP, tcp:// and rfc2217:// lines",
    "PrivateNetwork=": "the same servers and clients",
    "IPAddressDeny=": "brokers, PLCs, browsers and device servers anywhere on the plant network",
    "UMask=": "0027: recordings readable by the group tavimo",
    "SystemCallFilter=~@resources": "the polling thread sets its own nice value (setpriority)",
}


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)


def verify(unit, cli, man_page):
    with open(unit, encoding="utf-8") as f:
        text = f.read()
    starts = re.findall(r"^ExecStart=" + re.escape(INSTALLED_CLI) + r" ", text, re.M)
    if len(starts) != 1:
        print(f"{unit}: expected one ExecStart={INSTALLED_CLI} line, found {len(starts)}")
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, os.path.basename(unit))
        with open(copy, "w", encoding="utf-8") as f:
            f.write(text.replace("ExecStart=" + INSTALLED_CLI + " ", "ExecStart=" + os.path.abspath(cli) + " ", 1))
        man1 = os.path.join(tmp, "man", "man1")
        os.makedirs(man1)
        shutil.copy(man_page, man1)
        r = run(["systemd-analyze", "verify", copy], env=dict(os.environ, MANPATH=os.path.join(tmp, "man")))
    said = (r.stdout + r.stderr).strip()
    if r.returncode != 0 or said:
        print(f"systemd-analyze verify exited {r.returncode}:\n{said}")
        return 1
    print(f"systemd-analyze verify: {os.path.basename(unit)} passes")
    return 0


def security(unit, below):
    r = run(["systemd-analyze", "security", "--offline=true", "--no-pager", unit])
    m = re.search(r"Overall exposure level for \S+: (\d+(?:\.\d+)?)", r.stdout)
    if r.returncode != 0 or not m:
        print(f"systemd-analyze security exited {r.returncode}, no exposure level:\n{r.stdout}{r.stderr}")
        return 1
    exposure = float(m.group(1))
    failed = False
    for line in r.stdout.splitlines():
        if not line.startswith("\u2717"):
            continue
        name = line[1:].split()[0]
        if name in ACCEPTED:
            print(f"accepted: {name} ({ACCEPTED[name]})")
        else:
            print("not accepted: " + re.sub(r"\s{2,}", "  ", line[1:].strip()))
            failed = True
    if r.stderr.strip():
        print(f"systemd-analyze security warns:\n{r.stderr}")
        failed = True
    print(f"exposure {exposure}, limit below {below}")
    if exposure >= below:
        failed = True
    return 1 if failed else 0


def main():
    a = argparse.ArgumentParser()
    a.add_argument("check", choices=["verify", "security"])
    a.add_argument("unit")
    a.add_argument("--cli")
    a.add_argument("--man-page")
    a.add_argument("--below", type=float, default=3.0)
    args = a.parse_args()
    if not shutil.which("systemd-analyze"):
        print("skipped: systemd-analyze is not installed")
        return SKIPPED
    if args.check == "verify":
        if not args.cli or not args.man_page:
            a.error("verify needs --cli and --man-page")
        return verify(args.unit, args.cli, args.man_page)
    return security(args.unit, args.below)


if __name__ == "__main__":
    sys.exit(main())
