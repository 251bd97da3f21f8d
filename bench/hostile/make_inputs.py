#!/usr/bin/env python3
"""Hostile inputs for hostile_round.sh, made from nothing or from a file of
the run-time tree:

  mesh KIND TEMPLATE.fbx OUT.fbx     KIND: fan50k | jitter10k | sphere200k
      the template (an ASCII FBX of the tree) with its one geometry replaced
  textures TEMPLATE.fbx OUT.fbx LIST one material whose diffuse layer names
      every texture listed in the file LIST (one name a line)
  tga OUT W H TYPE DEPTH [BYTES]     a TGA header (TYPE 2 raw, 10 RLE) and
      BYTES bytes of pixel data (default: all that the header asks for)
  rle OUT W H DEPTH                  an RLE TGA of W x H from full repeat
      packets: small on disk, W*H*DEPTH/8 bytes decoded
  wav OUT DATA_SIZE BYTES            a 16-bit mono WAV header whose data chunk
      claims DATA_SIZE bytes, followed by BYTES zero bytes
"""
import math
import re
import struct
import sys


def geometry_block(points, triangles):
    flat = ",".join("%.6f" % c for p in points for c in p)
    idx = []
    for a, b, c in triangles:
        idx += [a, b, -c - 1]
    return ('\tGeometry: 1000001, "Geometry::", "Mesh" {\n'
            "\t\tVertices: *%d {\n\t\t\ta: %s\n\t\t}\n"
            "\t\tPolygonVertexIndex: *%d {\n\t\t\ta: %s\n\t\t}\n"
            "\t\tGeometryVersion: 124\n\t}\n") % (3 * len(points), flat, len(idx), ",".join(map(str, idx)))


def replace_geometry(text, block):
    start = re.search(r"^\tGeometry: .*\{\n", text, re.M)
    if not start:
        sys.exit("no geometry in the template")
    depth, i = 0, start.start()
    while True:
        ch = text[i]
        if ch == "{":
            depth += 1
        elif ch == "}":
            depth -= 1
            if depth == 0:
                break
        i += 1
    end = text.index("\n", i) + 1
    return text[: start.start()] + block + text[end:]


def mesh(kind):
    pts, tris = [], []
    if kind == "fan50k":  # 50,000 thin triangles around one centre point
        n = 50000
        pts.append((0.0, 0.0, 0.0))
        for k in range(n + 1):
            a = 2 * math.pi * k / n
            pts.append((100 * math.cos(a), 0.0, 100 * math.sin(a)))
        tris = [(0, k + 1, k + 2) for k in range(n)]
    elif kind == "jitter10k":  # one triangle 10,000 times, moved by a hair
        for k in range(10000):
            e = (k % 97) * 1e-6
            base = len(pts)
            pts += [(-50 + e, -1.0, -50.0), (50.0, -1.0 + e, -50.0), (0.0, -1.0, 50.0 - e)]
            tris.append((base, base + 1, base + 2))
    elif kind == "sphere200k":  # 200,000 triangles: 250 rings of 400
        rings, segs, r = 250, 400, 60.0
        for i in range(rings + 1):
            t = math.pi * i / rings
            for j in range(segs):
                p = 2 * math.pi * j / segs
                pts.append((r * math.sin(t) * math.cos(p), r * math.cos(t), r * math.sin(t) * math.sin(p)))
        for i in range(rings):
            for j in range(segs):
                a, b = i * segs + j, i * segs + (j + 1) % segs
                c, d = a + segs, b + segs
                tris += [(a, c, b), (b, c, d)]
    else:
        sys.exit("unknown mesh kind " + kind)
    return pts, tris


def textures_fbx(template, names):
    text = open(template).read()
    # Drop the template's own video and texture objects and their connections.
    text = re.sub(r"^\tVideo: .*?^\t\}\n", "", text, flags=re.M | re.S)
    text = re.sub(r"^\tTexture: .*?^\t\}\n", "", text, flags=re.M | re.S)
    material = re.search(r"^\tMaterial: (\d+),", text, re.M).group(1)
    text = re.sub(r'^\tC: "OP", \d+, %s, "DiffuseColor"\n' % material, "", text, flags=re.M)
    text = re.sub(r'^\tC: "OO", 1000003, 1000004\n', "", text, flags=re.M)
    objects, links = [], []
    layered = 5000000
    objects.append('\tLayeredTexture: %d, "LayeredTexture::many", "" {\n\t\tLayeredTexture: 100\n'
                   "\t\tBlendModes: %s\n\t}\n" % (layered, ",".join("0" for _ in names)))
    for k, name in enumerate(names):
        uid = 6000000 + k
        quoted = name
        objects.append('\tTexture: %d, "Texture::t%d", "" {\n\t\tType: "TextureVideoClip"\n\t\tVersion: 202\n'
                       '\t\tTextureName: "Texture::t%d"\n\t\tFileName: "%s"\n\t\tRelativeFilename: "%s"\n\t}\n'
                       % (uid, k, k, quoted, quoted))
        links.append('\tC: "OO", %d, %d\n' % (uid, layered))
    links.append('\tC: "OP", %d, %s, "DiffuseColor"\n' % (layered, material))
    text = text.replace("\nObjects:  {\n", "\nObjects:  {\n" + "".join(objects), 1)
    text = text.replace("\nConnections:  {\n", "\nConnections:  {\n" + "".join(links), 1)
    return text


def tga_header(w, h, kind, depth):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, w, h, depth, 0x20 if depth == 32 else 0)


def main():
    what = sys.argv[1]
    if what == "mesh":
        text = open(sys.argv[3]).read()
        pts, tris = mesh(sys.argv[2])
        open(sys.argv[4], "w").write(replace_geometry(text, geometry_block(pts, tris)))
    elif what == "textures":
        names = [l.rstrip("\n") for l in open(sys.argv[4]) if l.strip()]
        open(sys.argv[3], "w").write(textures_fbx(sys.argv[2], names))
    elif what == "tga":
        out, w, h, kind, depth = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
        size = int(sys.argv[7]) if len(sys.argv) > 7 else w * h * depth // 8
        with open(out, "wb") as f:
            f.write(tga_header(w, h, kind, depth))
            f.write(bytes([0x5A]) * size)
    elif what == "rle":
        out, w, h, depth = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
        pixels, bpp = w * h, depth // 8
        with open(out, "wb") as f:
            f.write(tga_header(w, h, 10, depth))
            packet = bytes([0xFF]) + bytes([0x40] * bpp)
            full, rest = divmod(pixels, 128)
            f.write(packet * full)
            if rest:
                f.write(bytes([0x80 | (rest - 1)]) + bytes([0x40] * bpp))
    elif what == "wav":
        out, data_size, count = sys.argv[2], int(sys.argv[3], 0), int(sys.argv[4])
        riff = min(0xFFFFFFFF, 36 + data_size)
        with open(out, "wb") as f:
            f.write(b"RIFF" + struct.pack("<I", riff) + b"WAVE")
            f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 22050, 44100, 2, 16))
            f.write(b"data" + struct.pack("<I", data_size))
            f.write(bytes(count))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
