#!/usr/bin/env python3
"""Summarises the tests that did not run, from CTest's JUnit files.

    skipped-tests.py BUILD=FILE.xml [BUILD=FILE.xml ...]

Lists every skipped test with its reason (GoogleTest's words after "Skipped", or the exit
code a script test skips with), and ends with one line on whether the real-agent tests ran.
A file that is missing counts as a build whose tests did not run at all. The last line
counts every build's tests: "Suite: N passed, N failed, N skipped".
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

REAL_AGENT = re.compile(r"RealAgent")


def reason(case):
    """The words the test gave for skipping, on one line."""
    out = case.findtext("system-out") or ""
    found = re.search(r": Skipped\n(.*?)\n\[  SKIPPED \]", out, re.S)
    if found and found.group(1).strip():
        return " ".join(found.group(1).split())
    if "[  SKIPPED ]" in out:
        return "skipped without a reason"
    message = case.find("skipped").get("message", "")
    if message == "SKIP_RETURN_CODE=77" or "exit 77" in out:
        return "what it needs is not there (exit code 77)"
    return message or "not run"


def main(arguments):
    total = 0
    counts = {"passed": 0, "failed": 0}
    ran = {}  # build: real-agent tests that passed
    agent_skips = []
    for argument in arguments:
        build, _, path = argument.partition("=")
        try:
            cases = list(ElementTree.parse(path).getroot().iter("testcase"))
        except (OSError, ElementTree.ParseError) as error:
            print(f"{build}: no test results ({error})")
            continue
        skipped = [c for c in cases if c.find("skipped") is not None]
        failed = [c for c in cases if c.find("failure") is not None or c.find("error") is not None]
        total += len(skipped)
        counts["failed"] += len(failed)
        counts["passed"] += len(cases) - len(skipped) - len(failed)
        print(f"Skipped in {build}: {len(skipped)} of {len(cases)}")
        for case in skipped:
            print(f"  {case.get('name')}: {reason(case)}")
        agents = [c for c in cases if REAL_AGENT.search(c.get("name", ""))]
        if agents:
            ran[build] = sum(1 for c in agents if c.find("skipped") is None and
                             c.find("failure") is None and c.find("error") is None)
            agent_skips += [reason(c) for c in agents if c.find("skipped") is not None]
    if not total:
        print("No test was skipped")
    passed = ", ".join(f"{count} in {build}" for build, count in ran.items())
    if not ran:
        print("The real-agent tests did not run: no build listed them")
    elif not any(ran.values()):
        print(f"The real-agent tests did not run ({len(agent_skips)} skipped): {agent_skips[0]}")
    elif agent_skips:
        print(f"Some real-agent tests did not run ({len(agent_skips)} skipped, passed {passed}): "
              f"{agent_skips[0]}")
    else:
        print(f"The real-agent tests ran: passed {passed}")
    print(f"Suite: {counts['passed']} passed, {counts['failed']} failed, {total} skipped")


if __name__ == "__main__":
    main(sys.argv[1:])
