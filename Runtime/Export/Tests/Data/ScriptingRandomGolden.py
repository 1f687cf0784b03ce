#!/usr/bin/env python3
"""Golden values of the scripting random generator, for ServiceBindingTests.

The generator's state is computed with Python's integers (32-bit wrap-around
by masking); float results are rounded to 32-bit floats after every step, as
the engine computes them. Sines, cosines and powers come from the C library
in double precision, so the test compares those results with a tolerance.

Prints the C++ tables the test holds. Run: python3 ScriptingRandomGolden.py
"""
import math
import struct

MASK = 0xFFFFFFFF
K = 1812433253


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


class Generator:
    def __init__(self, seed):
        self.x = seed & MASK
        self.y = (self.x * K + 1) & MASK
        self.z = (self.y * K + 1) & MASK
        self.w = (self.z * K + 1) & MASK

    def draw(self):
        t = (self.x ^ (self.x << 11)) & MASK
        self.x, self.y, self.z = self.y, self.z, self.w
        self.w = (self.w ^ (self.w >> 19) ^ t ^ (t >> 8)) & MASK
        return self.w

    def draw_float(self):
        return f32((self.draw() & 0x7FFFFF) * f32(1.0 / 8388607.0))

    def draw_range(self, a, b):
        t = self.draw_float()
        return f32(f32(a * t) + f32(f32(1.0 - t) * b))

    def unit_vector(self):
        z = self.draw_range(-1.0, 1.0)
        a = self.draw_range(0.0, f32(2 * math.pi))
        r = f32(math.sqrt(f32(1.0 - f32(z * z))))
        return (f32(r * f32(math.cos(a))), f32(r * f32(math.sin(a))), z)

    def inside_unit_sphere(self):
        v = self.unit_vector()
        s = f32(math.pow(self.draw_float(), f32(0.33333334)))
        return tuple(f32(c * s) for c in v)

    def rotation(self):
        q = [self.draw_range(-1.0, 1.0) for _ in range(4)]
        length = f32(math.sqrt(f32(f32(f32(q[0] * q[0]) + f32(q[1] * q[1])) + f32(q[2] * q[2])) + f32(q[3] * q[3])))
        q = [0.0, 0.0, 0.0, 1.0] if length < f32(0.00001) else [f32(c / length) for c in q]
        return tuple(-c for c in q) if q[3] < 0 else tuple(q)


def to_int32(value):
    value &= MASK
    return value - (1 << 32) if value >= 1 << 31 else value


def range_int(seed, low, high):
    """Random.Range(low, high) on ints, its span taken unsigned."""
    n = Generator(seed).draw()
    if low < high:
        return to_int32(low + n % ((high - low) & MASK))
    return to_int32(low - n % ((low - high) & MASK))


def first_seed_whose_first_draw_has_low_bits(bits):
    seed = 0
    while True:
        if Generator(seed).draw() & 0x7FFFFF == bits:
            return seed
        seed += 1


def main():
    g = Generator(42)
    ranges = [g.draw_range(-5.0, 5.0) for _ in range(4)]
    spheres = [g.inside_unit_sphere() for _ in range(2)]
    rotations = [g.rotation() for _ in range(2)]
    print("// seed 42: Range(-5, 5) four times, insideUnitSphere twice, rotation twice")
    print("const float kRanges[] = {%s};" % ", ".join("%.9gf" % v for v in ranges))
    for name, rows in (("kSpheres", spheres), ("kRotations", rotations)):
        print("const float %s[][%d] = {%s};" % (name, len(rows[0]), ", ".join(
            "{%s}" % ", ".join("%.9gf" % c for c in row) for row in rows)))
    print("// seed 42: the first draw of Range on ints whose span overflows an int")
    cases = [(-2147483648, 2147483647), (-2000000000, 2000000000), (2000000000, -2000000000)]
    print("const int kWideRanges[][3] = {%s};" % ", ".join(
        "{%d, %d, %d}" % (low, high, range_int(42, low, high)) for low, high in cases))
    print("// seeds whose first float draw is exactly 0 and exactly 1")
    print("const int kSeedDrawingZero = %d;" % first_seed_whose_first_draw_has_low_bits(0))
    print("const int kSeedDrawingOne = %d;" % first_seed_whose_first_draw_has_low_bits(0x7FFFFF))


if __name__ == "__main__":
    main()
