#!/usr/bin/env python3
"""Walks a binary shape file chunk by chunk with the struct module alone and
checks that each known chunk's records (count + 1 of them) fill exactly the
length its header states. Prints one line per chunk; exit status 1 on a
mismatch. With --mask the tags are unmasked with the given 32-bit value."""
import struct
import sys


def array_block(b, at, each):
    (dims,) = struct.unpack_from('<h', b, at)
    at += 2
    if dims == 0:
        return at, 0
    count, lower = struct.unpack_from('<ii', b, at)
    if dims != 1 or lower != 0 or count < 0:
        raise ValueError('array block')
    return at + 8 + count * each, count


def face_record(b, at):
    at += 4                            # flags, vertex count
    at, _ = array_block(b, at, 4)      # vertex indices
    at += 40 + 2                       # plane, clipped corner count
    at, _ = array_block(b, at, 4)      # clipped corner list
    at += 108 + 4 + 4 + 2 + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 2 + 12 + 16 + 2
    at, _ = array_block(b, at, 6)      # vertex normals
    at, _ = array_block(b, at, 6)      # clipped normals
    return at + 2 + 4 + 4


def walk(b, mask):
    at, out = 0, []
    mbytes = struct.pack('>I', mask)
    while at + 8 <= len(b):
        tag = bytes(c ^ m for c, m in zip(b[at:at + 4], mbytes)).decode('latin-1')
        (length,) = struct.unpack_from('<i', b, at + 4)
        body = at + 8
        if length < 1:
            at = body
            continue
        if tag in ('VERT', 'PLAN', 'TEXT', 'TXT2'):
            (n,) = struct.unpack_from('<i', b, body)
            p = body + 4
            for _ in range(n + 1):
                if tag == 'VERT':
                    p += 12
                elif tag == 'PLAN':
                    p = face_record(b, p)
                elif tag == 'TEXT':
                    (size,) = struct.unpack_from('<H', b, p + 4)
                    p += 6 + size
                else:
                    p += 10
            out.append((tag, n, p - body, length))
        else:
            out.append((tag, None, length, length))
        at = body + length
    return out


def main():
    args = sys.argv[1:]
    mask = 0
    if args and args[0] == '--mask':
        mask, args = int(args[1], 0), args[2:]
    ok = True
    for tag, n, used, length in walk(open(args[0], 'rb').read(), mask):
        print(f'{tag} {n} {used} {length}')
        ok = ok and used == length
    sys.exit(0 if ok else 1)


if __name__ == '__main__':
    main()
