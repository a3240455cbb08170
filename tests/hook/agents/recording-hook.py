#!/usr/bin/env python3
"""Stands in for the hook tool where an agent is driven to learn its hook contract: each run
appends its arguments, its standard input and its working folder as one JSON line to
runs.jsonl beside it, and exits 0. Put it where the installed tool would be."""
import json
import os
import sys

record = {"argv": sys.argv[1:], "cwd": os.getcwd()}
try:
    record["stdin"] = sys.stdin.read()
except (AttributeError, OSError, ValueError):
    record["stdin"] = None
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "runs.jsonl"), "a") as runs:
    runs.write(json.dumps(record) + "\n")
