#!/usr/bin/env python3
"""Writes the seeds of the datafile_objects harness (corpus/datafile_objects/):
model, material and actor datafiles in both encodings and in the current and
older chunk sets, built field by field (big-endian, float scalars). The
harness saves what it loads in the encoding the input's last byte chooses
(odd: text), so some seeds are also kept with a byte 1 after them."""
import os
import struct
import sys


def u8(v):
    return struct.pack('>B', v & 0xFF)


def u16(v):
    return struct.pack('>H', v & 0xFFFF)


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def f(v):
    return struct.pack('>f', v)


def z(s):
    return s.encode() + b'\0'


def chunk(cid, body, count=None):
    if count is not None:
        body = u32(count) + body
    return u32(cid) + u32(len(body)) + body


def info(file_type):
    return chunk(18, u32(file_type) + u32(2))


END = chunk(0, b'')


def binary_seeds():
    tri = (chunk(54, u16(0x13) + z('tri')) +
           chunk(23, f(0) * 3 + f(1) + f(0) * 2 + f(0) + f(1) + f(0), 3) +
           chunk(24, f(0) * 2 + f(1) + f(0) + f(0) + f(1), 3) +
           chunk(53, u16(0) + u16(1) + u16(2) + u16(1) + u8(0) + u16(2) + u16(1) + u16(0) + u16(0) + u8(7), 2) +
           chunk(22, z('red') + z('blue'), 2) +
           chunk(26, u32(2) + u32(2) + u16(1) + u16(2)) + chunk(21, f(1) + f(2) + f(3)) + END)
    old = (chunk(9, z('red') + z('blue')) +
           chunk(11, b''.join(f(i) + f(0) + f(1) + f(0.5) + f(0.25) for i in range(3))) +
           chunk(12, u16(0) + u16(1) + u16(2) + u16(1) + u32(0x10001)) +
           chunk(13, u16(0xFF) + z('old')) + END)
    old1 = (chunk(27, z('old1')) + chunk(23, f(0) * 9, 3) +
            chunk(25, b''.join(u16(0) + u16(1) + u16(2) + u8(s) + u8(1) for s in (0, 1, 16, 17)), 4) + END)
    surface = u8(255) + u8(128) + u8(0) + u8(200) + f(0.25) + f(0.5) + f(0.75) + f(16)
    transform = f(1) + f(0) + f(0) + f(1) + f(0.5) + f(0.25) + u8(10) + u8(31)
    material = (chunk(60, surface + u32(0x11005) + transform + f(2) + f(100) + u8(1) + u8(2) + u8(3) + u32(5) +
                      z('shiny')) +
                chunk(28, z('tex')) + chunk(31, z('shade')) + chunk(30, z('none')) + chunk(32, z('shade')) +
                chunk(59, z('shade')) + END)
    old_material = chunk(4, surface + u16(0x1005) + transform + z('older')) + chunk(29, z('tex')) + END
    light = (chunk(35, u8(2) + u8(0) + z('light')) + chunk(48, f(0) + f(10) + f(0)) + chunk(37, b'') +
             chunk(51, u8(5) + u8(255) + u8(255) + u8(200) + f(1) + f(0) + f(0.5) + u16(4096) + u16(8192) + z('sun')) +
             chunk(39, b'') + chunk(42, b''))
    camera = (chunk(35, u8(3) + u8(0) + z('cam')) +
              chunk(46, u8(22) + u16(16384) + u16(0) + u16(32768) + f(1) + f(2) + f(3)) + chunk(37, b'') +
              chunk(52, u8(1) + u16(8192) + f(0.5) + f(100) + f(1.5) + z('lens')) + chunk(40, b'') + chunk(42, b''))
    box = (chunk(35, u8(1) + u8(4) + z('box')) + chunk(38, z('red')) + chunk(36, z('tri')) +
           chunk(43, f(1) + f(0) * 3 + f(1) + f(0) * 3 + f(1) + f(0) * 3) + chunk(37, b'') + chunk(42, b''))
    bounds = (chunk(35, u8(5) + u8(7) + z('bounds')) + chunk(45, f(0) * 3 + f(1) + f(0) * 3) + chunk(37, b'') +
              chunk(50, f(-1) * 3 + f(1) * 3) + chunk(41, b'') + chunk(42, b''))
    plane = (chunk(35, u8(7) + u8(0) + z('plane')) + chunk(47, f(0) * 2 + f(1) + f(0) + f(1) + f(0) * 4) +
             chunk(37, b'') + chunk(44, f(1) + f(0) * 3 + f(1) + f(0) * 3 + f(1) + f(0) * 3) + chunk(37, b'') +
             chunk(56, f(0) + f(1) + f(0) + f(-2)) + chunk(55, b'') + chunk(49, b'') + chunk(37, b'') +
             chunk(42, b''))
    actors = chunk(35, u8(0) + u8(0) + z('world')) + box + camera + light + bounds + plane + END
    return {
        'binary-model': info(0xFACE) + tri,
        'binary-old-model': info(0xFACE) + old,
        'binary-old-model-1': info(0xFACE) + old1,
        'binary-materials': info(5) + material + old_material,
        'binary-actors': info(1) + actors,
        'binary-actors-and-models': info(1) + actors + tri + material,
        'binary-actors-and-models-saved-as-text': info(1) + actors + tri + material + b'\x01',
    }


def line(kind, value, name):
    return '    %-10s%-40s # %s\n' % (kind, value, name)


def text_chunk(name, length):
    return '*%-16s %d\n' % (name, length)


def text_struct(name, members):
    return '  struct    %s\n' % name + ''.join(line(*m) for m in members)


def text_info(file_type):
    return text_chunk('FILE_INFO', 3) + text_struct('file_info', [('enum_32', file_type, 'type'),
                                                                  ('uint_32', '2', 'version')])


def text_seeds():
    vertex = lambda x, y, z_: text_struct('vx_vertex', [('scalar', x, 'p.v[X]'), ('scalar', y, 'p.v[Y]'),
                                                        ('scalar', z_, 'p.v[Z]')])
    model = (text_info('FILE_TYPE_MODEL') + text_chunk('MODEL', 3) +
             text_struct('vx_model', [('uint_16', '1', 'flags'), ('asciz', '"tri"', 'identifier')]) +
             text_chunk('VERTICES', 13) + ' count 3\n' + vertex('0', '0', '0') + vertex('1', '0', '0') +
             vertex('0', '2.5', '-1') + text_chunk('FACES', 7) + ' count 1\n' +
             text_struct('vx_face', [('uint_16', '0', 'vertices[0]'), ('uint_16', '1', 'vertices[1]'),
                                     ('uint_16', '2', 'vertices[2]'), ('uint_16', '1', 'smoothing'),
                                     ('uint_8', '0', 'flags')]) +
             text_chunk('MATERIAL_INDEX', 2) + ' count 1\n  name "red"\n' + text_chunk('FACE_MATERIAL', 3) +
             '  block 1\n  size 2\n    00000000: 0001\n' + text_chunk('END', 0))
    material = (text_info('FILE_TYPE_MATERIAL_OLD') + text_chunk('MATERIAL_OLD', 18) +
                text_struct('vx_material', [
                    ('colour', '255,128,0', 'colour'), ('uint_8', '200', 'opacity'), ('ufraction', '0.25', 'ka'),
                    ('ufraction', '0.5', 'kd'), ('ufraction', '0.75', 'ks'), ('scalar', '16', 'power'),
                    ('uint_32', '69637', 'flags'), ('vector2', '1,0', 'map_transform.m[0]'),
                    ('vector2', '0,1', 'map_transform.m[1]'), ('vector2', '0.5,0.25', 'map_transform.m[2]'),
                    ('uint_8', '10', 'index_base'), ('uint_8', '31', 'index_range'), ('scalar', '2', 'fog_min'),
                    ('scalar', '100', 'fog_max'), ('colour', '1,2,3', 'fog_colour'),
                    ('int_32', '-5', 'subdivide_tolerance'), ('asciz', '"shiny"', 'identifier')]) +
                text_chunk('COLOUR_MAP_REF', 1) + '  name "tex"\n' + text_chunk('END', 0))
    actor = lambda kind, style, name: text_chunk('ACTOR', 4) + text_struct(
        'vx_actor', [('enum_8', kind, 'type'), ('enum_8', style, 'render_style'),
                     ('asciz', '"%s"' % name, 'identifier')])
    actors = (text_info('FILE_TYPE_ACTORS') + actor('VX_ACTOR_NONE', 'VX_RSTYLE_DEFAULT', 'world') +
              actor('VX_ACTOR_CAMERA', 'VX_RSTYLE_FACES', 'cam') + text_chunk('TRANSFORM_EULER', 6) +
              text_struct('vx_transform_euler', [('enum_8', 'VX_EULER_XYZ_R', 't.euler.e.order'),
                                                 ('angle', '90', 't.euler.e.a'), ('angle', '0', 't.euler.e.b'),
                                                 ('angle', '180', 't.euler.e.c'),
                                                 ('vector3', '1,2,3', 't.euler.t')]) +
              text_chunk('ACTOR_TRANSFORM', 0) + text_chunk('CAMERA', 7) +
              text_struct('vx_camera', [('enum_8', 'VX_CAMERA_PERSPECTIVE', 'type'),
                                        ('angle', '45', 'field_of_view'), ('scalar', '0.5', 'hither_z'),
                                        ('scalar', '100', 'yon_z'), ('scalar', '1.5', 'aspect'),
                                        ('asciz', '"lens"', 'identifier')]) +
              text_chunk('ACTOR_CAMERA', 0) + text_chunk('ACTOR_ADD_CHILD', 0) +
              actor('VX_ACTOR_LIGHT', 'VX_RSTYLE_DEFAULT', 'light') + text_chunk('LIGHT', 9) +
              text_struct('vx_light', [('enum_8', 'VX_LIGHT_VIEW|VX_LIGHT_SPOT', 'type'),
                                       ('colour', '255,255,200', 'colour'), ('scalar', '1', 'attenuation_c'),
                                       ('scalar', '0', 'attenuation_l'), ('scalar', '0.5', 'attenuation_q'),
                                       ('angle', '22.5', 'cone_inner'), ('angle', '45', 'cone_outer'),
                                       ('asciz', '"sun"', 'identifier')]) +
              text_chunk('ACTOR_LIGHT', 0) + text_chunk('ACTOR_MODEL', 1) + '  name "tri"\n' +
              text_chunk('ACTOR_ADD_CHILD', 0) + text_chunk('END', 0))
    out = {}
    for name, text in (('text-model', model), ('text-material', material), ('text-actors', actors)):
        out[name] = text.encode()
        # A final blank of odd code asks for the text encoding when saving.
        out[name + '-saved-as-text'] = text.encode() + b'\t\n\x01'
    return out


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'datafile_objects')
    os.makedirs(folder, exist_ok=True)
    seeds = binary_seeds()
    seeds.update(text_seeds())
    for name, data in seeds.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main())
