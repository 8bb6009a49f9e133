#!/usr/bin/env python3
"""A DNS server that is no help, on a free loopback UDP port, printed first.

silent:  reads every query and drops it.
garbage: answers every query with random bytes, then with the query sent
         back as an answer under another ID; a resolver ignores both.
mirror:  sends every query back as it came, as a socket connected to its own
         port receives its queries: the same ID and question, but no answer.
"""
import os
import socket
import sys

mode = sys.argv[1]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
while True:
    query, peer = s.recvfrom(4096)
    if mode == "garbage" and len(query) >= 12:
        s.sendto(os.urandom(len(query) + 20), peer)
        wrong_id = bytes([query[0] ^ 0x55, query[1], query[2] | 0x80]) + query[3:]
        s.sendto(wrong_id, peer)
    elif mode == "mirror":
        s.sendto(query, peer)
