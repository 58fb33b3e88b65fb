#!/usr/bin/env python3
"""Writes leaves.json beside this script: the leaves fixture.

Branch01 to Branch03, three leaves each, every leaf a quad in the xy plane standing on
its stem: the 40-byte layout (position, normal, two texture sets), texture v = 1 along
the stem edge and 0 at the tip, one blade of blades.tga (images.json) as a DiffuseAlpha
map. The branches lie at different heights, so their distances from the camera differ
(Branch03 farthest, Branch02 nearest). Bare01 has no meshes; Trunk01 is a plain quad
that no leaves pattern of the tests names. The camera looks straight down from z 100.
Python standard library only: python3 make_leaves.py
"""
import json
import os

LEAF_FORMAT = 0x212  # position, normal, two texture-coordinate sets
PLAIN_FORMAT = 0x112  # position, normal, one texture-coordinate set
LEAF_WIDTH = 10.0
LEAF_LENGTH = 22.0
BLADE_U = 0.25  # one of the four blades of blades.tga

BRANCHES = {
    "Branch01": (-45.0, -10.0, 0.0),
    "Branch02": (0.0, -10.0, 10.0),
    "Branch03": (45.0, -10.0, -20.0),
}
# Stem of each leaf in the branch's space, and the direction the leaf grows in.
LEAVES = [((-12.0, -10.0), (0.0, 1.0)), ((0.0, 0.0), (0.0, 1.0)), ((12.0, -6.0), (0.0, 1.0))]


def identity(x=0.0, y=0.0, z=0.0):
    return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1]


def material(name, type_name, image):
    return {
        "name": name,
        "diffuse": [1, 1, 1, 1],
        "ambient": [1, 1, 1, 1],
        "specular": [0, 0, 0, 1],
        "emissive": [0, 0, 0, 1],
        "power": 8,
        "twoSided": True,
        "textureMap": [{"typeName": type_name, "texCoordChannel": 0, "texture": [image]}],
    }


def leaf_mesh():
    vertices, indices = [], []
    for (sx, sy), (dx, dy) in LEAVES:
        first = len(vertices)
        half = LEAF_WIDTH / 2
        # Stem edge (v = 1) first, then the tip edge (v = 0).
        for along, v in ((0.0, 1.0), (LEAF_LENGTH, 0.0)):
            for side, u in ((-half, 0.0), (half, BLADE_U)):
                position = [sx + side * dy + along * dx, sy - side * dx + along * dy, 0.0]
                vertices.append([position, [0, 0, 1], [u, v], [u * 2, v * 0.5]])
        indices += [first, first + 1, first + 3, first, first + 3, first + 2]
    return {
        "materialName": "Leaf",
        "vertexFormat": LEAF_FORMAT,
        "numVertices": len(vertices),
        "vertices": vertices,
        "numIndices": len(indices),
        "indices": indices,
    }


def trunk_mesh():
    corners = [(-2, -40), (2, -40), (2, -20), (-2, -20)]
    vertices = [[[x, y, -30], [0, 0, 1], [0, 0]] for x, y in corners]
    return {
        "materialName": "Bark",
        "vertexFormat": PLAIN_FORMAT,
        "numVertices": 4,
        "vertices": vertices,
        "numIndices": 6,
        "indices": [0, 1, 2, 0, 2, 3],
    }


def geom_object(name, position, meshes):
    record = {"object": {"name": name, "matrixFrame": [{"time": 0, "matrix": identity(*position)}]}}
    if meshes:
        record["meshFrame"] = [{"time": 0, "mesh": meshes}]
    return record


def main():
    objects = [geom_object(name, position, [leaf_mesh()]) for name, position in BRANCHES.items()]
    objects.append(geom_object("Bare01", (0.0, 40.0, 0.0), []))
    objects.append(geom_object("Trunk01", (0.0, 0.0, 0.0), [trunk_mesh()]))
    pack = {
        "metadata": {"description": "leaves fixture, written by make_leaves.py"},
        "textureImage": [{"name": "blades.tga", "data": {"file": "blades.tga"}},
                         {"name": "white.tga", "data": {"file": "white.tga"}}],
        "material": [material("Leaf", "DiffuseAlpha", "blades.tga"), material("Bark", "Diffuse", "white.tga")],
        "geomObject": objects,
        "camera": [{
            "object": {"name": "Camera", "matrixFrame": [{"time": 0, "matrix": identity(0, 0, 100)}]},
            "projectionMatrix": [1.299, 0, 0, 0, 0, 1.7321, 0, 0, 0, 0, 1.002506, 1, 0, 0, -1.002506, 0],
        }],
    }
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "leaves.json")
    with open(path, "w") as out:
        json.dump(pack, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
