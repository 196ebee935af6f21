#!/usr/bin/env python3
"""Searches for the hard cases of the program's extended-precision arithmetic
and writes them as the table that tests/arithmetic/check_table.cpp checks.

Each form is an expression the program evaluates, with singles as operands.
Exact rational arithmetic gives each case's result twice: with every
intermediate rounded to a 64-bit significand (the program's rule) and to a
113-bit one (binary128, the long double of ARM64 Linux and WebAssembly), both
to nearest with ties to even. The search keeps, for each form, cases where the
two results differ, where such a case can exist, and cases whose exact value
lies next to a tie of the final rounding or a boundary of the comparison.

    python3 tests/arithmetic/find_hard_cases.py > tests/arithmetic/hard_cases.txt
"""
import math
import random
import struct
import sys
from fractions import Fraction

DIFFERING = 6  # cases per form where the two intermediates give different results
NEAR_TIE = 6   # cases per form nearest to a tie that both intermediates get right
SEARCHES = 300  # candidate draws per form


def round_significand(x, bits):
    """x rounded to `bits` significant bits, to nearest, ties to even."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    exponent = math.floor(math.log2(x.numerator) - math.log2(x.denominator))
    while Fraction(2) ** exponent > x:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= x:
        exponent += 1
    quantum = Fraction(2) ** (exponent - bits + 1)
    return sign * round_to_multiple(x, quantum)


def round_to_multiple(x, quantum):
    scaled = x / quantum
    whole = math.floor(scaled)
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return whole * quantum


def single(x):
    """x rounded to a single (subnormals and overflow included), as a float."""
    if x == 0:
        return 0.0
    magnitude = abs(x)
    if magnitude < Fraction(2) ** -126:
        rounded = round_to_multiple(magnitude, Fraction(2) ** -149)
    else:
        rounded = round_significand(magnitude, 24)
    if rounded >= Fraction(2) ** 128:
        return math.copysign(math.inf, x)
    return math.copysign(float(rounded), x)


def is_single(value):
    return struct.unpack("f", struct.pack("f", value))[0] == value


def random_single(rng, low_exponent, high_exponent):
    significand = rng.getrandbits(23) | (1 << 23)
    value = math.ldexp(significand, rng.randint(low_exponent, high_exponent) - 23)
    return -value if rng.random() < 0.5 else value


def binade_quantum(magnitude):
    """The spacing of singles at a positive magnitude."""
    exponent = math.floor(math.log2(magnitude.numerator) - math.log2(magnitude.denominator))
    while Fraction(2) ** exponent > magnitude:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= magnitude:
        exponent += 1
    return Fraction(2) ** max(exponent - 23, -149)


def single_tie_near(x):
    """The midpoint of the two singles around x, on x's side of zero."""
    magnitude = abs(x)
    quantum = binade_quantum(magnitude)
    tie = math.floor(magnitude / quantum) * quantum + quantum / 2
    return -tie if x < 0 else tie


def next_single(value, steps):
    """The single `steps` places above (or below, when negative) a single."""
    bits = struct.unpack("<i", struct.pack("<f", value))[0]
    if bits < 0:
        bits = -(bits & 0x7FFFFFFF)
    bits += steps
    pattern = bits if bits >= 0 else (-bits) | -0x80000000
    return struct.unpack("<f", struct.pack("<i", pattern))[0]


def whole_ties_to_even(x):
    return round_to_multiple(x, Fraction(1))


# Each form: its operand count, how the result is written, its evaluation with
# `bits` of intermediate significand, a generator of candidates next to the
# hard spots, and whether two intermediates can disagree at all.
def sum_single(bits, a, b):
    return single(round_significand(Fraction(a) + Fraction(b), bits))


def quotient_sum_single(bits, a, b, c):
    return single(round_significand(round_significand(Fraction(a) / Fraction(b), bits) + Fraction(c), bits))


def sum_less(bits, a, b, c):
    return int(round_significand(Fraction(a) + Fraction(b), bits) < Fraction(c))


def sum_round(bits, a, b):
    return int(whole_ties_to_even(round_significand(Fraction(a) + Fraction(b), bits)))


def floor_less_half(bits, a, b):
    q = round_significand(Fraction(a) / Fraction(b), bits)
    return single(Fraction(math.floor(round_significand(Fraction(a) - q, bits))))


def floor_product(bits, a, b):
    return single(Fraction(math.floor(round_significand(Fraction(a) * Fraction(b), bits))))


def quotient_single(bits, a, b):
    return single(round_significand(Fraction(a) / Fraction(b), bits))


def candidates_sum(rng):
    # A second operand that takes the first just next to a single tie.
    a = random_single(rng, -10, 20)
    tie = single_tie_near(Fraction(a) + Fraction(random_single(rng, -30, 20)))
    b = single(tie - Fraction(a))
    for step in range(-2, 3):
        yield a, next_single(b, step)


def convergents(x):
    """Continued-fraction convergents p/q of a rational x > 0."""
    p0, q0, p1, q1 = 0, 1, 1, 0
    while True:
        whole = math.floor(x)
        p0, q0, p1, q1 = p1, q1, whole * p1 + p0, whole * q1 + q0
        yield Fraction(p1, q1)
        if x == whole:
            return
        x = 1 / (x - whole)


def quotient_near(rng, target):
    """Singles a, b whose quotient is as close to target as 24-bit integers allow."""
    best = None
    for fraction in convergents(abs(target)):
        if fraction.numerator >= 1 << 24 or fraction.denominator >= 1 << 24:
            break
        best = fraction
    shift = rng.randint(-20, 20)
    a = math.ldexp(best.numerator, shift)
    b = math.ldexp(best.denominator, shift)
    return (-a if target < 0 else a), b


def candidates_quotient_sum(rng):
    # A quotient just off a single tie, and an addend so small that its own
    # bits reach below the 64th of the sum: the sum lands within a 64-bit
    # rounding of the tie.
    tie = single_tie_near(Fraction(random_single(rng, -8, 12)))
    a, b = quotient_near(rng, tie)
    gap = tie - Fraction(a) / Fraction(b)
    if gap == 0:
        return
    yield a, b, single(gap)
    yield a, b, single(gap * (1 + Fraction(rng.randint(-8, 8), 1 << 20)))


def candidates_sum_less(rng):
    # The boundary itself as the first operand, and a second one far below its
    # last bit in 64 bits but not in 113.
    c = random_single(rng, -5, 20)
    a = c if rng.random() < 0.7 else single(Fraction(c) * (1 + Fraction(rng.randint(-4, 4), 1 << 23)))
    tiny = random_single(rng, math.frexp(c)[1] - 100, math.frexp(c)[1] - 50)
    yield a, tiny, c
    yield a, -tiny, c


def candidates_sum_round(rng):
    # A coordinate halfway between two whole numbers nudged by far less than
    # its last 64-bit bit, or just less than one.
    a = (rng.randint(-40000, 40000) + 0.5)
    tiny = random_single(rng, math.frexp(a)[1] - 100, math.frexp(a)[1] - 55)
    yield a, tiny
    yield a, -tiny
    tie = rng.randint(-40000, 40000) + Fraction(1, 2)
    b = random_single(rng, -3, 8)
    yield single(tie - Fraction(b)), b


def candidates_floor_less_half(rng):
    # What is left of a value once half of it is taken away, next to whole numbers.
    whole = rng.randint(-300, 300)
    for fraction in (0, 2.0 ** -20, -(2.0 ** -20), 0.5):
        yield float(2 * whole) + fraction, 2.0


def candidates_floor_product(rng):
    # A draw of the generator (a 24-bit fraction) times a count, next to a
    # whole number.
    n = rng.randint(2, 1000)
    k = rng.randint(1, n - 1)
    draw = single(Fraction(k, n))
    for step in range(-2, 3):
        yield draw + step * 2.0 ** -24, float(n)


def candidates_quotient(rng):
    # The clock: hundredths since midnight over 100, next to single ties.
    cs = rng.randint(0, 8639999)
    yield float(cs), 100.0


# name, evaluation, candidates, where the program evaluates it, and why the
# two intermediates cannot disagree (None where they can).
FORMS = [
    ("sum", sum_single, candidates_sum, "ext(a) + b stored: steps, counters, edges",
     "one operation on singles rounded first to 50 bits or more (2 x 24 + 2) rounds to a single as if once"),
    ("quotient_sum", quotient_sum_single, candidates_quotient_sum, "ext(a) / b + c stored: a ring grows a tenth (b 10, c a)",
     None),
    ("sum_less", sum_less, candidates_sum_less, "ext(a) + b < c: a ring within the screen, a run of squares", None),
    ("sum_round", sum_round, candidates_sum_round, "RoundToLong(ext(a) + b): the coordinates of lines and boxes", None),
    ("floor_less_half", floor_less_half, candidates_floor_less_half, "Floor(ext(a) - ext(a) / 2): the speed bound",
     "a / 2 and a - a / 2 are exact in any binary format"),
    ("floor_product", floor_product, candidates_floor_product, "Floor(Rnd() * n): every random draw scaled",
     "a product of two singles is exact in 48 bits"),
    ("quotient", quotient_single, candidates_quotient, "ext(cs) / 100 stored: the clock",
     "one operation on singles rounded first to 50 bits or more (2 x 24 + 2) rounds to a single as if once"),
]


def distance_to_tie(form, operands):
    """How far (relative) the exact value lies from where the final step changes its answer."""
    a = [Fraction(x) for x in operands]
    if form in ("sum", "quotient", "quotient_sum"):
        exact = a[0] + a[1] if form == "sum" else a[0] / a[1] + (a[2] if form == "quotient_sum" else 0)
        return abs(exact - single_tie_near(exact)) / abs(exact) if exact != 0 else Fraction(1)
    if form == "sum_less":
        return abs(a[0] + a[1] - a[2]) / abs(a[2])
    if form == "sum_round":
        exact = a[0] + a[1]
        return abs(exact - math.floor(exact) - Fraction(1, 2))
    exact = a[0] - a[0] / a[1] if form == "floor_less_half" else a[0] * a[1]
    return abs(exact - round(exact))


def text(value):
    if isinstance(value, int):
        return str(value)
    return value.hex()


def main():
    rng = random.Random(20240612)
    print("# The program's extended-precision forms on singles, and what each gives with a 64-bit")
    print("# intermediate (the program's rule) and with a 113-bit one. Written by find_hard_cases.py.")
    print("# form operands... result64 result113")
    for name, _, _, where, why_not in FORMS:
        print(f"# {name}: {where}; " + (f"cannot disagree: {why_not}" if why_not else "the intermediates can disagree"))
    for name, evaluate, candidates, _, why_not in FORMS:
        can_differ = why_not is None
        differing, agreeing = [], []
        for _ in range(SEARCHES):
            for operands in candidates(rng):
                if not all(is_single(x) and math.isfinite(x) for x in operands):
                    continue
                r64, r113 = evaluate(64, *operands), evaluate(113, *operands)
                if r64 == r113:
                    agreeing.append((distance_to_tie(name, operands), operands, r64, r113))
                elif not can_differ:
                    sys.exit(f"{name}: the intermediates disagree on {operands}, which cannot be")
                elif len(differing) < DIFFERING:
                    differing.append((operands, r64, r113))
        if can_differ and len(differing) < DIFFERING:
            sys.exit(f"{name}: only {len(differing)} cases where the intermediates disagree")
        # The agreeing cases nearest to a tie, each operand list once.
        agreeing.sort(key=lambda case: case[0])
        near, seen = [], set()
        for _, operands, r64, r113 in agreeing:
            if operands not in seen and len(near) < NEAR_TIE:
                seen.add(operands)
                near.append((operands, r64, r113))
        for operands, r64, r113 in differing + near:
            print(name, *(x.hex() for x in operands), text(r64), text(r113))


if __name__ == "__main__":
    main()
