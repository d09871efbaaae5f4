#!/usr/bin/env python3
"""Writes the seeds of the scene_render harness (corpus/scene_render/) from a
generated demo game root (default build/demo-root): a camera byte, then a
texture, a material and a model registry file, each after its length (four
bytes, big-endian), then the actor registry file. The seeds are level 2's
rooms, seen from the middle of each cell, and the media of what the level
holds (the dog with its texture, the key and the gem with their
inventory pictures); and level 2's rooms again with the ambient factor of
every material NaN."""
import os
import struct
import sys


def pack(camera, textures, materials, models, actors):
    out = bytes([camera])
    for part in (textures, materials, models):
        out += struct.pack('>I', len(part)) + part
    return out + actors


def nan_ambient(materials):
    """The material file with every material's ambient factor (the float
    after its colour) set to NaN."""
    out = bytearray(materials)
    at = 0
    while at + 8 <= len(out):
        cid, length = struct.unpack_from('>II', out, at)
        if cid == 0x3C and at + 16 <= len(out):
            out[at + 12:at + 16] = struct.pack('>I', 0x7FC00000)
        at += 8 + length
    return bytes(out)


def read(root, name):
    if name is None:
        return b''
    with open(os.path.join(root, 'media', name), 'rb') as f:
        return f.read()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'build', 'demo-root')
    out = os.path.join(here, 'corpus', 'scene_render')
    os.makedirs(out, exist_ok=True)
    # name: camera (0 the origin, 1 and 2 the middle of level 2's cells),
    # then the files under media/.
    seeds = {
        'level2-stone-cell': (1, None, 'demo2.mat', 'demo2.mod', 'demo2.act'),
        'level2-metal-cell': (2, None, 'demo2.mat', 'demo2.mod', 'demo2.act'),
        'level2-dog': (0, 'creatures/dog.pix', 'creatures/dog.mat', 'creatures/dog.dat', 'creatures/dog.act'),
        'level2-key': (0, 'Objects/Inventory/key.pix', 'Objects/key.mat', 'Objects/key.mod', 'Objects/key.act'),
        'level2-gem': (0, 'Objects/Inventory2/gem.pix', 'Objects/gem.mat', 'Objects/gem.mod', 'Objects/gem.act'),
    }
    for name, (camera, *files) in seeds.items():
        parts = [read(root, f) for f in files]
        with open(os.path.join(out, name), 'wb') as f:
            f.write(pack(camera, *parts))
        if name == 'level2-stone-cell':
            # Lit materials whose ambient factor is not a number.
            parts[1] = nan_ambient(parts[1])
            with open(os.path.join(out, 'level2-nan-ambient'), 'wb') as f:
                f.write(pack(camera, *parts))


if __name__ == '__main__':
    main()
