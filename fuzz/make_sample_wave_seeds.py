#!/usr/bin/env python3
"""Writes the seeds of the sample_wave harness (corpus/sample_wave/): a
first byte (the owner's largest buffer in 64-byte units, 0 for the
forum's 50,000, and the loop flag in its top bit) and a RIFF WAVE file."""
import os
import struct
import sys


def chunk(cid, body):
    pad = b'\0' if len(body) & 1 else b''
    return cid + struct.pack('<I', len(body)) + body + pad


def fmt(tag=1, channels=1, rate=11025, bits=8, extra=None):
    align = channels * bits // 8
    body = struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits)
    if extra is not None:
        body += struct.pack('<H', len(extra)) + extra
    return chunk(b'fmt ', body)


def riff(*chunks, form=b'WAVE'):
    body = form + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def data(n):
    return chunk(b'data', bytes((i * 7) & 0xFF for i in range(n)))


seeds = {
    'whole-8bit-mono': b'\0' + riff(fmt(), data(600)),
    'whole-16bit-stereo-looping': b'\x80' + riff(fmt(channels=2, bits=16, rate=22050), data(800)),
    'streamed-small-ring': b'\x02' + riff(fmt(), data(1500)),
    'streamed-short': b'\x01' + riff(fmt(), data(300)),
    'long-fmt': b'\0' + riff(fmt(extra=b'\xee' * 23), data(200)),
    'list-before-fmt': b'\0' + riff(chunk(b'LIST', b'INFOabc'), fmt(), data(100)),
    'not-pcm': b'\0' + riff(fmt(tag=2), data(100)),
    'no-data': b'\0' + riff(fmt()),
    'empty-data': b'\0' + riff(fmt(), chunk(b'data', b'')),
    'truncated-data': b'\0' + riff(fmt(), data(400))[:-200],
    'short-fmt': b'\0' + riff(chunk(b'fmt ', b'\x01\x00\x01\x00'), data(50)),
    'not-wave': b'\0' + riff(fmt(), data(10), form=b'AVI '),
}

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'sample_wave')
os.makedirs(out, exist_ok=True)
for name, blob in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(blob)
sys.exit(0)
