#!/usr/bin/env python3
"""Damaged copies of a good setup package, each with the outcome the installer must show.

Usage: damage.py <good.cab> <out-dir>
Writes <out-dir>/<name>.cab for every case and prints one line per case:
  <name> <expect> <what was damaged>
where <expect> is IDS_BAD_CAB (package damaged, or a payload too large to hold), IDS_NO_CAB (no
package) or start (still a valid package: the licence page comes up).

The outcome follows from the package rules alone: a payload is valid when its size is not zero
and offset + size, computed without overflow, does not pass the end of the file; the table must
fit in the file, with 48 + 24 * count computed without overflow; a count of zero or below leaves
no entry, and the empty entry's payloads are of size zero. The scramble word only changes the
bytes, never the validity.
"""
import struct
import sys

good_path, out = sys.argv[1], sys.argv[2]
good = open(good_path, 'rb').read()
N = len(good)
hdr = list(struct.unpack_from('<12I', good, 0))
count = struct.unpack_from('<i', good, 44)[0]
entries = [list(struct.unpack_from('<6I', good, 48 + 24 * i)) for i in range(count)]

HEADER_FIELDS = ['scrambleWord'] + [f'payload{n}.{w}' for n in range(1, 6) for w in ('offset', 'size')]


def fits(offset, size, length):
    return size != 0 and offset + size <= length  # Python integers: no overflow


def outcome(h, ents, length):
    """Expected outcome of a package with header h, entries ents, of length bytes."""
    if length < 48:
        return 'IDS_BAD_CAB'
    c = struct.unpack('<i', struct.pack('<I', h[11]))[0]
    if c > 0 and 48 + 24 * c > length:
        return 'IDS_BAD_CAB'
    for n in range(5):
        if not fits(h[1 + 2 * n], h[2 + 2 * n], length):
            return 'IDS_BAD_CAB'
    if c <= 0:
        return 'IDS_BAD_CAB'
    # Every entry is damaged the same way below, so whichever is chosen decides alike.
    e = ents[0]
    if not fits(e[2], e[3], length) or not fits(e[4], e[5], length):
        return 'IDS_BAD_CAB'
    return 'start'


def write(name, data, expect, what):
    open(f'{out}/{name}.cab', 'wb').write(data)
    print(name, expect, what)


def pack(h, ents, tail=b''):
    data = bytearray(good)
    struct.pack_into('<12I', data, 0, *h)
    for i, e in enumerate(ents):
        struct.pack_into('<6I', data, 48 + 24 * i, *e)
    return bytes(data)


cases = 0
for f, field in enumerate(HEADER_FIELDS):
    for label, value in (('zero', 0), ('length', N), ('ffffffff', 0xFFFFFFFF)):
        h = list(hdr)
        h[f] = value
        write(f'h{f:02d}-{label}', pack(h, entries), outcome(h, entries, N), f'header {field} = {value:#x}')
        cases += 1

for label, value in (('zero', 0), ('minus1', 0xFFFFFFFF), ('wrap', 0x0AAAAAAB), ('length', N),
                     ('big', 0x7FFFFFFF)):
    h = list(hdr)
    h[11] = value
    write(f'count-{label}', pack(h, entries), outcome(h, entries, N), f'languageCount = {value:#x}')
    cases += 1

for f, field in ((2, 'library.offset'), (3, 'library.size'), (4, 'licence.offset'), (5, 'licence.size')):
    for label, value in (('zero', 0), ('length', N), ('ffffffff', 0xFFFFFFFF)):
        ents = [list(e) for e in entries]
        for e in ents:
            e[f] = value
        write(f'e{f}-{label}', pack(hdr, ents), outcome(hdr, ents, N), f'every entry {field} = {value:#x}')
        cases += 1

# Truncated at every structure boundary: in the header, after it, after each entry, and at the
# start and one byte before the end of every payload.
cuts = {0, 4, 44, 47, 48, 48 + 24 * count - 1}
cuts.update(48 + 24 * i for i in range(1, count + 1))
for n in range(5):
    cuts.update((hdr[1 + 2 * n], hdr[1 + 2 * n] + hdr[2 + 2 * n] - 1))
for e in entries:
    cuts.update((e[2], e[2] + e[3] - 1, e[4], e[4] + e[5] - 1))
for cut in sorted(c for c in cuts if 0 <= c < N):
    data = good[:cut]
    if cut < 48:
        expect = 'IDS_BAD_CAB'
    else:
        # The header is whole; the rules decide on the shorter length (entries cut off count as
        # a short read of the table, which the table-size check already catches).
        expect = outcome(hdr, entries, cut)
        # An entry other than the first may be the chosen one: its payloads must fit too.
        if expect == 'start' and any(not fits(e[2], e[3], cut) or not fits(e[4], e[5], cut) for e in entries):
            expect = 'entry-dependent'
    if expect != 'entry-dependent':
        write(f'cut-{cut:06d}', data, expect, f'truncated to {cut} bytes')
        cases += 1

# A payload larger than a 32-bit process can hold, in a file that really is that long (sparse, so
# it takes no room on disk): valid by the rules above, but its buffer cannot be had, and a package
# the installer cannot hold is reported like a damaged one.
h = list(hdr)
h[2] = 0xE0000000  # payload 1, the first one read
with open(f'{out}/huge-payload.cab', 'wb') as f:
    f.write(pack(h, entries))
    f.truncate(h[1] + h[2])
print('huge-payload', 'IDS_BAD_CAB', f'payload1.size = {h[2]:#x} in a file that long')
cases += 1

print(f'# {cases} cases', file=sys.stderr)
