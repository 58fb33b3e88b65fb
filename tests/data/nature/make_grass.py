#!/usr/bin/env python3
"""Writes grass.json and grass_bad.json beside this script: the grass fixtures.

grass.json: Grass_Surface01, the 80 x 80 height field of terrain.json (x -30..50,
y -20..60), and Grass_Surface02, the same field moved 200 along x, both with a light
map; Grass_Sample01 with 15 tilted blades (60 vertices, 30 faces) and a DiffuseAlpha
map; Grass_Sample02 to Grass_Sample07 with one blade each and the ground's material; the camera of terrain.json.
grass_bad.json: both fields but no Grass_SampleNN, TwinSample with two meshes and EmptySample whose
mesh has no vertices.
Python standard library only: python3 make_grass.py
"""
import json
import math
import os

from make_terrain import COUNT, STEP, X0, Y0, height, identity

BLADES = 15
BLADE_LENGTH = 3.0
BLADE_HALF_WIDTH = 0.3


def material(name, type_name, image):
    return {
        "name": name,
        "diffuse": [0.5, 0.5, 0.5, 1],
        "ambient": [0.5, 0.5, 0.5, 1],
        "specular": [0, 0, 0, 1],
        "emissive": [0, 0, 0, 1],
        "power": 8,
        "twoSided": True,
        "textureMap": [{"typeName": type_name, "texCoordChannel": 0, "texture": [image]}],
    }


def mesh(material_name, vertices, indices):
    return {
        "materialName": material_name,
        "vertexFormat": 274,  # position, normal, one texture-coordinate set
        "numVertices": len(vertices),
        "vertices": [[list(p), [0, 0, 1], list(uv)] for p, uv in vertices],
        "numIndices": len(indices),
        "indices": indices,
    }


def field(shift_x):
    vertices = []
    for row in range(COUNT):
        for column in range(COUNT):
            x, y = X0 + column * STEP, Y0 + row * STEP
            vertices.append(((x + shift_x, y, height(x, y)), (column / (COUNT - 1), row / (COUNT - 1))))
    indices = []
    for row in range(COUNT - 1):
        for column in range(COUNT - 1):
            a = row * COUNT + column
            b, c, d = a + 1, a + COUNT + 1, a + COUNT
            indices += [a, b, c, a, c, d]
    return mesh("Ground", vertices, indices)


def blades(count, length, material_name="Blade"):
    """Blades leaning outwards around the origin, rising as far as they reach."""
    vertices, indices = [], []
    for i in range(count):
        angle = 2 * math.pi * i / count
        dx, dy = math.cos(angle), math.sin(angle)
        sx, sy = -dy * BLADE_HALF_WIDTH, dx * BLADE_HALF_WIDTH
        tip = (dx * length, dy * length, length)
        base = len(vertices)
        vertices += [((sx, sy, 0), (0, 1)), ((-sx, -sy, 0), (1, 1)),
                     ((tip[0] - sx, tip[1] - sy, tip[2]), (1, 0)), ((tip[0] + sx, tip[1] + sy, tip[2]), (0, 0))]
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return mesh(material_name, [(tuple(round(c, 6) for c in p), uv) for p, uv in vertices], indices)


def geom(name, meshes, x=0):
    matrix = identity()
    matrix[12] = x
    record = {"object": {"name": name, "matrixFrame": [{"time": 0, "matrix": matrix}]}}
    if meshes:
        record["meshFrame"] = [{"time": 0, "mesh": meshes}]
    return record


def header(description):
    return {
        "metadata": {"description": description},
        "textureImage": [{"name": image, "data": {"file": image}} for image in ("ground.tga", "blades.tga")],
        "material": [material("Ground", "Light", "ground.tga"), material("Blade", "DiffuseAlpha", "blades.tga")],
    }


def camera():
    return [{
        "object": {
            "name": "Camera",
            # Straight down from above the first field's centre, +x right and +y up.
            "matrixFrame": [{"time": 0, "matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 130, 1]}],
        },
        "projectionMatrix": [1.299, 0, 0, 0, 0, 1.7321, 0, 0, 0, 0, 1.002506, 1, 0, 0, -1.002506, 0],
    }]


def write(name, scene):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with open(path, "w") as out:
        json.dump(scene, out, indent=1)
        out.write("\n")


def main():
    scene = header("grass fixture written by make_grass.py: Grass_Surface01 and Grass_Surface02 (the terrain.json"
                   " field, the second moved 200 along x) with a light map; Grass_Sample01 with 15 blades"
                   " (60 vertices, 30 faces); Grass_Sample02 to 07 with one blade each and the ground's material; a camera looking down")
    scene["geomObject"] = [geom("Grass_Surface01", [field(0)]), geom("Grass_Surface02", [field(200)])]
    scene["geomObject"].append(geom("Grass_Sample01", [blades(BLADES, BLADE_LENGTH)]))
    for k in range(2, 8):
        scene["geomObject"].append(geom("Grass_Sample%02i" % k, [blades(1, 1.0 + k * 0.25, "Ground")]))
    scene["camera"] = camera()
    write("grass.json", scene)

    bad = header("grass fixture written by make_grass.py: Grass_Surface01 and Grass_Surface02 without samples, TwinSample with two meshes,"
                 " EmptySample whose mesh has no vertices")
    empty = mesh("Blade", [], [])
    bad["geomObject"] = [geom("Grass_Surface01", [field(0)]), geom("Grass_Surface02", [field(200)]),
                         geom("TwinSample", [blades(1, 2.0), blades(2, 2.0)]),
                         geom("EmptySample", [empty])]
    write("grass_bad.json", bad)


if __name__ == "__main__":
    main()
