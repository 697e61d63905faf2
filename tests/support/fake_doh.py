# A DNS-over-HTTPS resolver (JSON form) for tests, served by hypercorn over TLS with HTTP/2.
# Started by FakeDohServer (FakeDohServer.h); not meant to be run by hand.
#
# FAKE_DOH_ANSWERS   a JSON file: {"name|TYPE": reply object, ...}; a question it does not
#                    list is answered {"Status": 3} (no such name).
# FAKE_DOH_LATENCY_MS  every answer waits this long after its request arrived.
#
# Every request is reported on standard output, before its answer is sent, as one line:
#   REQUEST <client port> <HTTP version> <name> <type> <requests in flight, this one included>
# so the test can tell how many connections and which protocol carried its questions, and how
# many of them were waiting for their answers at the same time.

import asyncio
import json
import os
import sys
import urllib.parse

with open(os.environ["FAKE_DOH_ANSWERS"], encoding="utf-8") as f:
    ANSWERS = json.load(f)
LATENCY = float(os.environ.get("FAKE_DOH_LATENCY_MS", "0")) / 1000.0
in_flight = 0


async def app(scope, receive, send):
    global in_flight
    if scope["type"] == "lifespan":
        while True:
            message = await receive()
            if message["type"] == "lifespan.startup":
                await send({"type": "lifespan.startup.complete"})
            elif message["type"] == "lifespan.shutdown":
                await send({"type": "lifespan.shutdown.complete"})
                return
    if scope["type"] != "http":
        return
    started = asyncio.get_running_loop().time()
    query = urllib.parse.parse_qs(scope.get("query_string", b"").decode("utf-8", "replace"))
    name = query.get("name", [""])[0]
    qtype = query.get("type", [""])[0]
    client = scope.get("client") or ("", 0)
    in_flight += 1
    sys.stdout.write("REQUEST %s %s %s %s %d\n"
                     % (client[1], scope.get("http_version", "?"), name or "-", qtype or "-", in_flight))
    sys.stdout.flush()
    reply = ANSWERS.get(name + "|" + qtype, {"Status": 3})
    body = json.dumps(reply).encode("utf-8")
    # Sleep to the deadline, not for a span: the time spent above does not add to the latency.
    remaining = started + LATENCY - asyncio.get_running_loop().time()
    try:
        if remaining > 0:
            await asyncio.sleep(remaining)
    finally:
        in_flight -= 1
    await send({
        "type": "http.response.start",
        "status": 200,
        "headers": [(b"content-type", b"application/dns-json"), (b"content-length", str(len(body)).encode())],
    })
    await send({"type": "http.response.body", "body": body})
