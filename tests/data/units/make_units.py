#!/usr/bin/env python3
"""Writes units.json beside this script: the unit fixture.

Dummy0..Dummy5 are empty nodes at the origin, each the parent of a box Body0..Body5
spanning x and y -1..1, z 0..2 (so a unit on it has radius 1). Wide is a box of x -2..2,
y -1..1 (radius 2) under its own node WideDummy. Prop is an empty node at (3, 4, 5).
Python standard library only: python3 make_units.py
"""
import json
import os

BODY_COUNT = 6


def identity(x=0, y=0, z=0):
    return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1]


def box(x0, y0, z0, x1, y1, z1):
    corners = [(x, y, z) for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    indices = []
    for a, b, c, d in faces:
        indices += [a, b, c, a, c, d]
    return {
        "materialName": "Plain",
        "vertexFormat": 18,  # position and normal
        "numVertices": len(corners),
        "vertices": [[list(p), [0, 0, 1]] for p in corners],
        "numIndices": len(indices),
        "indices": indices,
    }


def node(name, parent=None, matrix=None, meshes=None):
    record = {"object": {"name": name, "matrixFrame": [{"time": 0, "matrix": matrix or identity()}]}}
    if parent:
        record["object"]["parentName"] = parent
    if meshes:
        record["meshFrame"] = [{"time": 0, "mesh": meshes}]
    return record


def main():
    objects = []
    for i in range(BODY_COUNT):
        objects.append(node(f"Dummy{i}"))
        objects.append(node(f"Body{i}", parent=f"Dummy{i}", meshes=[box(-1, -1, 0, 1, 1, 2)]))
    objects.append(node("WideDummy"))
    objects.append(node("Wide", parent="WideDummy", meshes=[box(-2, -1, 0, 2, 1, 2)]))
    objects.append(node("Prop", matrix=identity(3, 4, 5)))
    scene = {
        "metadata": {"description": "unit fixture written by make_units.py: Dummy0..5 with the 2 x 2 x 2 boxes"
                     " Body0..5, WideDummy with the 4 x 2 x 2 box Wide, the empty node Prop at (3, 4, 5)"},
        "material": [{
            "name": "Plain",
            "diffuse": [1, 1, 1, 1],
            "ambient": [1, 1, 1, 1],
            "specular": [0, 0, 0, 1],
            "emissive": [0, 0, 0, 1],
            "power": 8,
            "twoSided": False,
        }],
        "geomObject": objects,
    }
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "units.json")
    with open(path, "w") as out:
        json.dump(scene, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
