#!/usr/bin/env python3
"""Writes terrain.json beside this script: the surface-net fixture.

Grass_Surface01 is a 9 x 9 vertex height field over x -30..50, y -20..60 (steps of 10)
with z = 12 + (x + 2y) / 8 + x y / 400, every value exact in binary floating point.
Each 10 x 10 square is split along its (x0, y0)-(x1, y1) diagonal. Twin01 has two
meshes, Empty01 none; the camera looks straight down on the field from z = 130.
Python standard library only: python3 make_terrain.py
"""
import json
import os

STEP = 10
X0, Y0 = -30, -20
COUNT = 9


def height(x, y):
    return 12 + (x + 2 * y) / 8 + x * y / 400


def identity():
    return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]


def mesh(vertices, indices):
    return {
        "materialName": "Ground",
        "vertexFormat": 18,  # position and normal
        "numVertices": len(vertices),
        "vertices": [[list(p), [0, 0, 1]] for p in vertices],
        "numIndices": len(indices),
        "indices": indices,
    }


def field():
    vertices = []
    for row in range(COUNT):
        for column in range(COUNT):
            x, y = X0 + column * STEP, Y0 + row * STEP
            vertices.append((x, y, height(x, y)))
    indices = []
    for row in range(COUNT - 1):
        for column in range(COUNT - 1):
            a = row * COUNT + column
            b, c, d = a + 1, a + COUNT + 1, a + COUNT
            indices += [a, b, c, a, c, d]
    return mesh(vertices, indices)


def quad(x, y, z):
    return mesh([(x, y, z), (x + 4, y, z), (x + 4, y + 4, z), (x, y + 4, z)], [0, 1, 2, 0, 2, 3])


def geom(name, meshes):
    record = {"object": {"name": name, "matrixFrame": [{"time": 0, "matrix": identity()}]}}
    if meshes:
        record["meshFrame"] = [{"time": 0, "mesh": meshes}]
    return record


def main():
    scene = {
        "metadata": {"description": "surface-net fixture written by make_terrain.py: Grass_Surface01, a 9 x 9 vertex"
                       " height field over x -30..50, y -20..60 with z = 12 + (x + 2y) / 8 + x y / 400;"
                       " Twin01 with two meshes; Empty01 without meshes; a camera looking down"},
        "material": [{
            "name": "Ground",
            "diffuse": [0.5, 0.5, 0.5, 1],
            "ambient": [0.5, 0.5, 0.5, 1],
            "specular": [0, 0, 0, 1],
            "emissive": [0, 0, 0, 1],
            "power": 8,
            "twoSided": True,
        }],
        "geomObject": [
            geom("Grass_Surface01", [field()]),
            geom("Twin01", [quad(100, 0, 1), quad(110, 0, 2)]),
            geom("Empty01", []),
        ],
        "camera": [{
            "object": {
                "name": "Camera",
                # A camera looks along its negative local z: straight down from above the
                # field's centre, +x to the right and +y up on the screen.
                "matrixFrame": [{"time": 0, "matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 130, 1]}],
            },
            # 60 degrees vertical field of view at 4:3, near 1, far 400.
            "projectionMatrix": [1.299, 0, 0, 0, 0, 1.7321, 0, 0, 0, 0, 1.002506, 1, 0, 0, -1.002506, 0],
        }],
    }
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "terrain.json")
    with open(path, "w") as out:
        json.dump(scene, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
