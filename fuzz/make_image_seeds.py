#!/usr/bin/env python3
"""Writes the image loader's seed images (corpus/image_loader/), among them
the inputs of faults once found there: small i386 PE images built field by
field, little-endian."""
import os
import struct
import sys

PE = 0x40
FILE_HEADER = PE + 4
OPTIONAL = FILE_HEADER + 20
SECTIONS = OPTIONAL + 224
TEXT, TEXT_FILE = 0x1000, 0x200
RELOC, RELOC_FILE = 0x2000, 0x600
BASE = 0x10000000


class Image:
    def __init__(self, size=0x800):
        self.b = bytearray(size)

    def u8(self, at, v):
        self.b[at] = v & 0xFF

    def u16(self, at, v):
        self.b[at:at + 2] = struct.pack('<H', v & 0xFFFF)

    def u32(self, at, v):
        self.b[at:at + 4] = struct.pack('<I', v & 0xFFFFFFFF)

    def text(self, at, s):
        self.b[at:at + len(s)] = s.encode()


def t(rva):
    """The file offset of an RVA inside .text."""
    return rva - TEXT + TEXT_FILE


def headers(img, sections, image_size=0x3000, alignment=0x1000, dirs=()):
    img.text(0, 'MZ')
    img.u32(0x3C, PE)
    img.text(PE, 'PE')
    img.u16(FILE_HEADER, 0x14C)
    img.u16(FILE_HEADER + 2, len(sections))
    img.u16(FILE_HEADER + 16, 224)
    img.u16(FILE_HEADER + 18, 0x2102)
    img.u16(OPTIONAL, 0x10B)
    img.u32(OPTIONAL + 16, 0x1000)
    img.u32(OPTIONAL + 28, BASE)
    img.u32(OPTIONAL + 32, alignment)
    img.u32(OPTIONAL + 36, 0x200)
    img.u32(OPTIONAL + 56, image_size)
    img.u32(OPTIONAL + 60, 0x200)
    img.u32(OPTIONAL + 92, 16)
    for index, rva, size in dirs:
        img.u32(OPTIONAL + 96 + 8 * index, rva)
        img.u32(OPTIONAL + 100 + 8 * index, size)
    for i, (name, vsize, rva, raw_size, raw_at, flags) in enumerate(sections):
        h = SECTIONS + 40 * i
        img.text(h, name)
        img.u32(h + 8, vsize)
        img.u32(h + 12, rva)
        img.u32(h + 16, raw_size)
        img.u32(h + 20, raw_at)
        img.u32(h + 36, flags)


def small(import_name='VXCORE1.dll', lookup=0x1270, relocs=((3, 0x010),), exports=True, imports=True):
    """Two sections, relocations in page 0x1000, one import and two exports."""
    img = Image()
    dirs = [(5, RELOC, 8 + 2 * (len(relocs) + len(relocs) % 2))]
    if exports:
        dirs.append((0, 0x1100, 0x100))
    if imports:
        dirs.append((1, 0x1200, 0x80))
    headers(img, [('.text', 0x400, TEXT, 0x400, TEXT_FILE, 0x60000020),
                  ('.reloc', 0x10, RELOC, 0x200, RELOC_FILE, 0x42000040)], dirs=dirs)
    img.u8(t(0x1000), 0xC3)
    img.u32(t(0x1010), BASE + 0x1050)
    img.u32(t(0x1050), 0x12345678)
    if exports:
        e = t(0x1100)
        img.u32(e + 12, 0x1180)
        img.u32(e + 16, 1)
        img.u32(e + 20, 2)
        img.u32(e + 24, 2)
        img.u32(e + 28, 0x1140)
        img.u32(e + 32, 0x1150)
        img.u32(e + 36, 0x1160)
        img.u32(t(0x1140), 0x1000)
        img.u32(t(0x1144), 0x1020)
        img.u32(t(0x1150), 0x1190)
        img.u32(t(0x1154), 0x11A0)
        img.u16(t(0x1160), 1)
        img.u16(t(0x1162), 0)
        img.text(t(0x1180), 'small.bdd')
        img.text(t(0x1190), 'Second')
        img.text(t(0x11A0), '_VxDrv1Begin')
    if imports:
        d = t(0x1200)
        img.u32(d, 0x1240)
        img.u32(d + 12, 0x1260)
        img.u32(d + 16, 0x1250)
        img.u32(t(0x1240), lookup)
        img.u32(t(0x1250), lookup)
        img.text(t(0x1260), import_name)
        img.u16(t(0x1270), 0)
        img.text(t(0x1272), 'Helper')
    img.u32(RELOC_FILE, 0x1000)
    img.u32(RELOC_FILE + 4, 8 + 2 * (len(relocs) + len(relocs) % 2))
    for i, (kind, offset) in enumerate(relocs):
        img.u16(RELOC_FILE + 8 + 2 * i, kind << 12 | offset)
    return img


def reloc_past_mapped_image():
    """A data section whose raw size is larger than its virtual size, last in
    a byte-aligned image that ends with the section's virtual size, and a
    fix-up inside the raw size but past the virtual size."""
    img = Image(0x600)
    headers(img, [('.reloc', 0x20, 0x1000, 0x200, 0x200, 0x42000040),
                  ('.data', 0x10, 0x2000, 0x200, 0x400, 0xC0000040)],
            image_size=0x2010, alignment=1, dirs=[(5, 0x1000, 12)])
    img.u32(0x200, 0x2000)
    img.u32(0x204, 12)
    img.u16(0x208, 3 << 12 | 0x010)
    return img


def main():
    here = os.path.dirname(os.path.abspath(sys.argv[0]))
    corpus = os.path.join(here, 'corpus', 'image_loader')
    os.makedirs(corpus, exist_ok=True)
    seeds = {
        'small-image': small(),
        'ordinal-import': small(lookup=0x80000001),
        'high-low-relocations': small(relocs=((1, 0x010), (2, 0x012), (0, 0), (3, 0x050))),
        'exports-only': small(imports=False),
        'missing-import': small(import_name='MISSING.dll'),
        'relocation-outside-section': small(relocs=((3, 0xFFE),)),
    }
    for name, img in seeds.items():
        with open(os.path.join(corpus, name), 'wb') as f:
            f.write(img.b)
    with open(os.path.join(corpus, 'dos-header-only'), 'wb') as f:
        f.write(b'MZ' + bytes(62))
    # Inputs that showed faults, kept so that every replay tries them again.
    broken = {
        'reloc-past-mapped-image': reloc_past_mapped_image(),
        # The harness writes its input as "fuzzimage.bdd" on the search path.
        'import-cycle': small(import_name='fuzzimage.bdd'),
    }
    for name, img in broken.items():
        with open(os.path.join(corpus, name), 'wb') as f:
            f.write(img.b)


if __name__ == '__main__':
    main()
