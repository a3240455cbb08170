#!/usr/bin/env python3
"""A loopback stand-in for an OpenAI-compatible chat API, for agents run offline.

A prompt that says "make the file" is answered with one shell tool call (which the agent must
ask the user about); everything else, and the turn after the tool, with a short text.
Usage: standin.py PORT; STANDIN_TOOL names the agent's shell tool (default "bash"), and
STANDIN_TOOL_ARGS, a JSON object, adds to its arguments what that tool requires besides them.
"""
import json
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        sys.stderr.write("standin: %s %s\n" % (self.command, self.path))

    def do_GET(self):
        self.reply_json({"object": "list", "data": [{"id": "stand-in", "object": "model"}]})

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = json.loads(self.rfile.read(length) or b"{}")
        messages = body.get("messages", [])
        last = messages[-1] if messages else {}
        wants_tool = "make the file" in json.dumps(messages) and last.get("role") != "tool"
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.end_headers()
        base = {"id": "c1", "object": "chat.completion.chunk", "created": int(time.time()),
                "model": "stand-in"}
        if wants_tool:
            arguments = {"command": "touch made-by-agent", "description": "Make the file"}
            arguments.update(json.loads(os.environ.get("STANDIN_TOOL_ARGS", "{}")))
            call = {"index": 0, "id": "call_1", "type": "function",
                    "function": {"name": os.environ.get("STANDIN_TOOL", "bash"),
                                 "arguments": json.dumps(arguments)}}
            self.event(dict(base, choices=[{"index": 0, "delta": {"role": "assistant",
                                                                  "tool_calls": [call]},
                                            "finish_reason": None}]))
            self.event(dict(base, choices=[{"index": 0, "delta": {},
                                            "finish_reason": "tool_calls"}]))
        else:
            self.event(dict(base, choices=[{"index": 0, "delta": {"role": "assistant",
                                                                  "content": "All done."},
                                            "finish_reason": None}]))
            self.event(dict(base, choices=[{"index": 0, "delta": {}, "finish_reason": "stop"}],
                            usage={"prompt_tokens": 5, "completion_tokens": 2,
                                   "total_tokens": 7}))
        self.wfile.write(b"data: [DONE]\n\n")

    def event(self, payload):
        self.wfile.write(("data: " + json.dumps(payload) + "\n\n").encode())
        self.wfile.flush()

    def reply_json(self, payload):
        data = json.dumps(payload).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
